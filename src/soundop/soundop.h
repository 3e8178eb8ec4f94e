#pragma once
// The bank of the program's eight sounds, named by short codes, with a replay latch per sound
// and the background music that keeps itself going.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "sound/sound.h"

namespace soundop {

// Bank slots, in the order of the files below.
enum : int {
  deside = 0,      // "des"    confirming an action
  showL = 1,       // "lig"    the white flash
  showD = 2,       // "dak"    the dark flash
  sumGet = 3,      // "get"    the seat is shown
  mainBGM = 4,     // "bgm"    the background music
  shiftDesk = 5,   // "shift"  a desk switched on or off
  selectList = 6,  // "select" resizing, moving a choice
  pulling = 7,     // "pull"   a pull
};
constexpr int allSounds = 8;

constexpr std::string_view sbase = "SoundsSet/";
constexpr std::array<std::string_view, allSounds> kCodes = {"des", "lig",   "dak",    "get",
                                                            "bgm", "shift", "select", "pull"};
constexpr std::array<std::string_view, allSounds> kFiles = {
    "deside.mp3",   "light.mp3",    "dark.mp3",   "get.mp3",
    "main_bgm.mp3", "increase.mp3", "select.mp3", "pull.mp3"};

// The two lines of the opening credit. The recordings are made by tools/soundgen.
constexpr const char* kCreditMusic = "BGM：Lucky Seat Parade by corvale";
constexpr const char* kCreditEffects = "SoundEffect by corvale soundgen";

// The set of files the sounds are read from, by relative path; an empty span means absent. The
// bytes it gives must stay for the whole run, as the asset set's do: the bank keeps them.
// Set before SoundsInit; the program's own asset set unless a test says otherwise.
using Reader = std::function<std::span<const uint8_t>(std::string_view)>;
extern Reader BattEm;

// The bytes of one sound; empty when its file was missing. A view of the asset set's bytes, not a
// copy: the music alone is over a megabyte, and the asset set holds it for the whole run anyway.
using SoundF = std::span<const uint8_t>;
extern std::array<SoundF, allSounds> allSoundF;
// True once a sound has played and until it is re-armed.
extern std::array<bool, allSounds> sounded;
// The music playing now (null while the music file is absent).
extern sound::Player mainBgmSay;

// Loads the bank from BattEm and starts the music. Once, after sound::Init.
void SoundsInit();
// Stops the music and lets go of the bank. Before the output closes.
void SoundsQuit();
// Once per update tick: restarts the music when it has run out, and mutes or unmutes it.
void LetBGM();
// Plays the sound once unless muted or already played and not re-armed.
void SoundNode(std::string_view code);
// Re-arms the sound.
void SoundReset(std::string_view code);
// The slot of a code; fatal on an unknown code.
int shiftSoundCode(std::string_view code);

}  // namespace soundop
