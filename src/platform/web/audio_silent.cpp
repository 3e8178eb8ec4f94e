// A silent output for the page until sound is played through the browser: every call succeeds,
// nothing is heard, and music reports itself playing so nobody restarts it every tick.
#include "platform/audio.h"

namespace platform {

struct Player {
  double volume = 1;
};

namespace {
int openRate = 0;
int started = 0;
}  // namespace

void OpenAudio(int rate) {
  if (openRate == 0) openRate = rate;
}
int AudioRate() { return openRate; }
bool AudioIsSilent() { return true; }
void CloseAudio() { openRate = 0; }

bool PlayEffect(std::span<const uint8_t>, std::string*) {
  ++started;
  return true;
}
int EffectsStarted() { return started; }
int EffectsPlaying() { return 0; }

PlayerRef PlayMusic(std::span<const uint8_t>, double volume, std::string*) {
  auto player = std::make_shared<Player>();
  player->volume = volume;
  return player;
}
void SetPlayerVolume(Player& player, double volume) { player.volume = volume; }
double PlayerVolume(const Player& player) { return player.volume; }
bool PlayerIsPlaying(const Player&) { return true; }

bool DecodeAudio(std::span<const uint8_t>, std::vector<int16_t>* stereo, std::string*) {
  stereo->clear();
  return true;
}

}  // namespace platform
