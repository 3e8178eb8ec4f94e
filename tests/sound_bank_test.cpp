// The sound bank: codes, replay latches, mute and the music loop, on SDL's dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/files/assets.h"
#include "platform/audio/audio.h"
#include "progress/progress.h"
#include "sound/sound.h"
#include "soundop/soundop.h"

namespace {

using namespace std::chrono_literals;

// Polls `done` for up to `limit`; true once it holds.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// The program's own bank, with `override` deciding any file it names (an empty span: absent).
void StartBank(const std::function<std::span<const uint8_t>(std::string_view, bool*)>& override = {}) {
  sound::Init();
  soundop::BattEm = [override](std::string_view path) {
    bool taken = false;
    if (override) {
      std::span<const uint8_t> bytes = override(path, &taken);
      if (taken) return bytes;
    }
    return platform::Asset(path);
  };
  progress::MuteMode = false;
  soundop::SoundsInit();
}

TEST(SoundCodes, EveryCodeFindsItsSlot) {
  const std::pair<const char*, int> table[] = {
      {"des", soundop::deside},     {"lig", soundop::showL},          {"dak", soundop::showD},
      {"get", soundop::sumGet},     {"bgm", soundop::mainBGM},        {"shift", soundop::shiftDesk},
      {"select", soundop::selectList}, {"pull", soundop::pulling},
  };
  for (const auto& [code, slot] : table) EXPECT_EQ(soundop::shiftSoundCode(code), slot) << code;
  EXPECT_EQ(soundop::kFiles[soundop::mainBGM], "main_bgm.mp3");
  EXPECT_EQ(soundop::kFiles[soundop::shiftDesk], "increase.mp3");
}

TEST(SoundCodes, UnknownCodeIsFatalWithTheCodeAndAQuestionMark) {
  // Exact and case-sensitive: near misses are unknown too.
  for (const char* code : {"Des", "bgm ", "", "light"}) {
    EXPECT_EXIT(soundop::shiftSoundCode(code), testing::ExitedWithCode(1),
                testing::ContainsRegex(std::string(" ") + code + " \\?\n$"))
        << code;
  }
  progress::MuteMode = false;
  EXPECT_EXIT(soundop::SoundNode("boom"), testing::ExitedWithCode(1), "boom \\?");
  // Re-arming looks the code up even while muted.
  progress::MuteMode = true;
  EXPECT_EXIT(soundop::SoundReset("boom"), testing::ExitedWithCode(1), "boom \\?");
  // A muted request does nothing at all, not even the lookup.
  soundop::SoundNode("boom");
}

TEST(SoundLatch, PlaysOncePerEpisodeAndHonoursMute) {
  StartBank();
  ASSERT_FALSE(soundop::allSoundF[soundop::showL].empty());
  for (bool latch : soundop::sounded) EXPECT_FALSE(latch);

  enum Op { Node, Reset, Mute, Unmute };
  struct Step {
    Op op;
    const char* code;
    int plays;    // effects started by this step
    bool latch;   // the code's latch afterwards
  };
  const Step steps[] = {
      {Node, "des", 1, true},      // plays and latches
      {Node, "des", 0, true},      // latched: once per episode
      {Reset, "des", 0, false},    // re-armed
      {Node, "des", 1, true},      // plays again
      {Node, "lig", 1, true},      // another code sounds alongside
      {Node, "dak", 1, true},
      {Mute, "get", 0, false},
      {Node, "get", 0, false},     // muted: nothing plays, the latch stays clear
      {Reset, "lig", 0, false},    // re-arming works while muted
      {Node, "lig", 0, false},
      {Unmute, "get", 0, false},
      {Node, "get", 1, true},      // a request that goes on past the mute sounds at once
      {Node, "bgm", 1, true},      // the music's code is valid, as an effect
  };
  for (const Step& s : steps) {
    int before = platform::EffectsStarted();
    switch (s.op) {
      case Node: soundop::SoundNode(s.code); break;
      case Reset: soundop::SoundReset(s.code); break;
      case Mute: progress::MuteMode = true; break;
      case Unmute: progress::MuteMode = false; break;
    }
    SCOPED_TRACE(std::string(s.code) + " step " + std::to_string(&s - steps));
    EXPECT_EQ(platform::EffectsStarted() - before, s.plays);
    EXPECT_EQ(soundop::sounded[soundop::shiftSoundCode(s.code)], s.latch);
  }
  EXPECT_GE(platform::EffectsPlaying(), 2);  // effects overlap instead of cutting each other off
}

TEST(SoundLatch, MissingFilesAreSilent) {
  StartBank([](std::string_view path, bool* taken) {
    *taken = path == "SoundsSet/get.mp3" || path == "SoundsSet/main_bgm.mp3";
    return std::span<const uint8_t>();
  });
  EXPECT_TRUE(soundop::allSoundF[soundop::sumGet].empty());
  EXPECT_EQ(soundop::mainBgmSay, nullptr);
  int before = platform::EffectsStarted();
  soundop::SoundNode("get");
  EXPECT_FALSE(soundop::sounded[soundop::sumGet]);
  soundop::LetBGM();
  EXPECT_EQ(soundop::mainBgmSay, nullptr);
  soundop::SoundNode("pull");
  EXPECT_EQ(platform::EffectsStarted() - before, 1);
}

TEST(SoundLatch, UndecodableBytesAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static const uint8_t junk[] = "this is not an mp3 file, just words";
  auto junkFor = [](const char* file) {
    return [file](std::string_view path, bool* taken) {
      *taken = path == std::string("SoundsSet/") + file;
      return std::span<const uint8_t>(junk, sizeof junk);
    };
  };
  // The fatal line: date, time and the decoder's own words.
  const char* fatalLine = "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [^\n]+\n$";
  EXPECT_EXIT(StartBank(junkFor("main_bgm.mp3")), testing::ExitedWithCode(1), fatalLine);
  EXPECT_EXIT(
      {
        StartBank(junkFor("select.mp3"));
        soundop::SoundNode("select");
      },
      testing::ExitedWithCode(1), fatalLine);
}

// The music loop on a short track: the shortest effect stands in for the music.
TEST(SoundMusic, RestartsWhenEndedAndStaysSilentWhileMuted) {
  StartBank([](std::string_view path, bool* taken) {
    *taken = path == "SoundsSet/main_bgm.mp3";
    return platform::Asset("SoundsSet/select.mp3");
  });
  sound::Player first = soundop::mainBgmSay;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(sound::Check(first));
  EXPECT_EQ(platform::PlayerVolume(*first), 1);

  // Ended while not muted: a new player starts audibly.
  ASSERT_TRUE(WaitFor([&] { return !sound::Check(first); }));
  soundop::LetBGM();
  sound::Player second = soundop::mainBgmSay;
  ASSERT_NE(second, first);
  EXPECT_TRUE(sound::Check(second));
  EXPECT_EQ(platform::PlayerVolume(*second), 1);
  EXPECT_FALSE(sound::Check(first));

  // Muted while playing: the same player goes on at volume 0.
  progress::MuteMode = true;
  soundop::LetBGM();
  EXPECT_EQ(soundop::mainBgmSay, second);
  EXPECT_EQ(platform::PlayerVolume(*second), 0);

  // Ended while muted: it restarts, silent from the start.
  ASSERT_TRUE(WaitFor([&] { return !sound::Check(second); }));
  soundop::LetBGM();
  sound::Player third = soundop::mainBgmSay;
  ASSERT_NE(third, second);
  EXPECT_TRUE(sound::Check(third));
  EXPECT_EQ(platform::PlayerVolume(*third), 0);

  // Unmuted: the running player is turned back up, not restarted.
  progress::MuteMode = false;
  soundop::LetBGM();
  EXPECT_EQ(soundop::mainBgmSay, third);
  EXPECT_EQ(platform::PlayerVolume(*third), 1);
}

}  // namespace
