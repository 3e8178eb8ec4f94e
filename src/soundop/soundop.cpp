/*
 * Holds the sound bank as parallel arrays sharing one slot index: the file bytes and a latch that
 * blocks repeats. SoundsInit fills them through BattEm and starts the music, LetBGM keeps it
 * running, and SoundNode and SoundReset set and clear the latch. Slots left empty are skipped when
 * played.
 */
#include "soundop/soundop.h"

#include <string>

#include "platform/files/assets.h"
#include "platform/base/fatal.h"
#include "progress/progress.h"

namespace soundop {

Reader BattEm = platform::Asset;
std::array<SoundF, allSounds> allSoundF;
std::array<bool, allSounds> sounded{};
sound::Player mainBgmSay;

void SoundsInit() {
  // The music reads its bytes while it plays; let go of it before they are replaced.
  mainBgmSay.reset();
  for (int slot = 0; slot < allSounds; ++slot) {
    std::string path(sbase);
    path += kFiles[slot];
    allSoundF[slot] = BattEm ? BattEm(path) : SoundF();
    sounded[slot] = false;
  }
  if (!allSoundF[mainBGM].empty()) mainBgmSay = sound::PlayBGM(allSoundF[mainBGM], "mp3");
}

void SoundsQuit() {
  mainBgmSay.reset();
  allSoundF.fill(SoundF());
}

void LetBGM() {
  if (allSoundF[mainBGM].empty()) return;
  double volume = progress::MuteMode ? 0 : 1;
  // A null player also fails Check; a new one starts at the chosen volume, so muted music begins
  // silent.
  if (!sound::Check(mainBgmSay)) mainBgmSay = sound::PlayBGM(allSoundF[mainBGM], "mp3", volume);
  sound::SetVolPlayer(volume, mainBgmSay);
}

int shiftSoundCode(std::string_view code) {
  for (int slot = 0; slot < allSounds; ++slot) {
    if (kCodes[slot] == code) return slot;
  }
  platform::Fatal(std::string(code) + " ?");
}

void SoundNode(std::string_view code) {
  // Returns before the latch is set, so a sound skipped by muting can still play later without a
  // reset.
  if (progress::MuteMode) return;
  int slot = shiftSoundCode(code);
  if (allSoundF[slot].empty() || sounded[slot]) return;
  sound::PlaySE(allSoundF[slot], "mp3");
  sounded[slot] = true;
}

void SoundReset(std::string_view code) { sounded[shiftSoundCode(code)] = false; }

}  // namespace soundop
