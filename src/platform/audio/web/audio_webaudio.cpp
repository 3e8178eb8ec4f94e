// Audio output and players on Web Audio. The browser decodes the MP3 bytes itself
// (decodeAudioData, asynchronously); a sound asked for while its bytes are still being decoded
// starts as soon as they are ready. Browsers let a page make no sound before the first key press
// or click, so the output is created suspended and woken by the first such gesture: music started
// before it begins from its start at that moment, effects asked for before it are skipped rather
// than all sounding at once.
//
// The JavaScript side lives in globalThis.corvaleAudio; its state() is what the browser tests read.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/audio/audio.h"

namespace platform {

struct Player {
  int id = 0;
  double volume = 1;
  ~Player();
};

namespace {

bool open = false;
bool silent = false;
int rate = 0;
Player* currentMusic = nullptr;

// Decoded sounds are kept by their content, so the same bytes are decoded once however often they
// play (the music restarts every few minutes; re-decoding megabytes each time would stall a frame).
// Length plus a hash of the first and last 32 KB tells the program's sounds apart.
double ContentKey(std::span<const uint8_t> bytes) {
  constexpr size_t kEdge = 32 * 1024;
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  if (bytes.size() <= 2 * kEdge) {
    mix(bytes.data(), bytes.size());
  } else {
    mix(bytes.data(), kEdge);
    mix(bytes.data() + bytes.size() - kEdge, kEdge);
  }
  h ^= bytes.size() * 0x9E3779B97F4A7C15ull;
  // 53 bits survive the trip to JavaScript as a number.
  return static_cast<double>(h >> 11);
}

}  // namespace

// clang-format off
EM_JS(int, corvale_audio_open, (int hz), {
  const AC = globalThis.AudioContext || globalThis.webkitAudioContext;
  if (!AC) return 0;
  let ctx;
  try {
    ctx = new AC({sampleRate: hz});
  } catch (e) {
    // Older Safari takes no options; the browser then resamples to its own rate.
    try { ctx = new AC(); } catch (e2) { return 0; }
  }
  const a = {
    ctx: ctx,
    gestured: false,
    sounds: new Map(),   // content key -> {buffer, failed, waiting: [callbacks]}
    players: new Map(),  // player id -> {gain, source, ended}
    nextId: 1,
    started: 0,
    playing: 0,
    music: 0,
  };
  a.wake = function() {
    a.gestured = true;
    if (ctx.state !== 'running' && ctx.state !== 'closed') ctx.resume().catch(function() {});
  };
  a.events = ['keydown', 'mousedown', 'pointerdown', 'touchend'];
  for (const type of a.events) addEventListener(type, a.wake, true);
  a.decoded = function(key, ptr, len, then) {
    let s = a.sounds.get(key);
    if (!s) {
      s = {buffer: null, failed: false, waiting: []};
      a.sounds.set(key, s);
      // decodeAudioData takes the buffer over, so it gets a copy of the bytes.
      const bytes = HEAPU8.slice(ptr, ptr + len).buffer;
      const done = function(buffer) {
        s.buffer = buffer;
        const waiting = s.waiting;
        s.waiting = [];
        for (const f of waiting) f(s);
      };
      const fail = function(err) {
        if (s.failed) return;
        s.failed = true;
        console.error('corvale: a sound could not be decoded: ' + err);
        done(null);
      };
      try {
        const p = ctx.decodeAudioData(bytes, done, fail);
        if (p && p.catch) p.catch(fail);
      } catch (e) {
        fail(e);
      }
    }
    if (s.buffer || s.failed) then(s); else s.waiting.push(then);
  };
  a.stopMusic = function(p) {
    if (p.ended) return;
    p.ended = true;
    if (p.source) {
      p.source.onended = null;
      try { p.source.stop(); } catch (e) {}
    }
  };
  a.state = function() {
    const m = a.players.get(a.music);
    return {
      context: ctx.state,
      sampleRate: ctx.sampleRate,
      gestured: a.gestured,
      effectsStarted: a.started,
      effectsPlaying: a.playing,
      music: m ? {playing: !m.ended, sounding: !!m.source, volume: m.gain.gain.value} : null,
    };
  };
  globalThis.corvaleAudio = a;
  return ctx.sampleRate;
});

EM_JS(void, corvale_audio_close, (), {
  const a = globalThis.corvaleAudio;
  if (!a) return;
  for (const type of a.events) removeEventListener(type, a.wake, true);
  for (const p of a.players.values()) a.stopMusic(p);
  a.ctx.close().catch(function() {});
  delete globalThis.corvaleAudio;
});

EM_JS(void, corvale_audio_effect, (double key, const uint8_t* ptr, int len), {
  const a = globalThis.corvaleAudio;
  // Before the first gesture the browser may keep the output silent; queued effects would all
  // sound together at the gesture, so they are left out.
  if (!a.gestured && a.ctx.state !== 'running') return;
  a.decoded(key, ptr, len, function(s) {
    if (!s.buffer) return;
    const src = a.ctx.createBufferSource();
    src.buffer = s.buffer;
    src.connect(a.ctx.destination);
    a.playing++;
    src.onended = function() { a.playing--; src.disconnect(); };
    src.start();
  });
  a.started++;
});

EM_JS(int, corvale_audio_music, (double key, const uint8_t* ptr, int len, double volume), {
  const a = globalThis.corvaleAudio;
  const old = a.players.get(a.music);
  if (old) a.stopMusic(old);
  const id = a.nextId++;
  const gain = a.ctx.createGain();
  gain.gain.value = volume;
  gain.connect(a.ctx.destination);
  const p = {gain: gain, source: null, ended: false};
  a.players.set(id, p);
  a.music = id;
  a.decoded(key, ptr, len, function(s) {
    if (p.ended) return;
    if (!s.buffer) { p.ended = true; return; }
    const src = a.ctx.createBufferSource();
    src.buffer = s.buffer;
    src.connect(gain);
    src.onended = function() { p.ended = true; };
    p.source = src;
    // On a context still waiting for the first gesture this starts the music at that gesture.
    src.start();
  });
  return id;
});

EM_JS(void, corvale_audio_volume, (int id, double volume), {
  const p = globalThis.corvaleAudio.players.get(id);
  if (p) p.gain.gain.value = volume;
});

EM_JS(int, corvale_audio_playing, (int id), {
  const p = globalThis.corvaleAudio.players.get(id);
  return p && !p.ended ? 1 : 0;
});

EM_JS(int, corvale_audio_effects_playing, (), {
  return globalThis.corvaleAudio.playing;
});

EM_JS(void, corvale_audio_release, (int id), {
  const a = globalThis.corvaleAudio;
  if (!a) return;
  const p = a.players.get(id);
  if (!p) return;
  a.stopMusic(p);
  p.gain.disconnect();
  a.players.delete(id);
  if (a.music === id) a.music = 0;
});
// clang-format on

Player::~Player() {
  if (currentMusic == this) currentMusic = nullptr;
  if (open && id != 0) corvale_audio_release(id);
}

void OpenAudio(int hz) {
  if (open) return;
  int actual = corvale_audio_open(hz);
  open = true;
  // A browser without Web Audio still runs the lottery, just without sound.
  silent = actual == 0;
  rate = silent ? hz : actual;
  if (silent) emscripten_log(EM_LOG_WARN, "corvale: no Web Audio in this browser; running without sound");
}

int AudioRate() { return rate; }

bool AudioIsSilent() { return silent; }

void CloseAudio() {
  if (!open) return;
  if (!silent) corvale_audio_close();
  currentMusic = nullptr;
  open = false;
  silent = false;
  rate = 0;
}

namespace {
int silentStarted = 0;
}  // namespace

bool PlayEffect(std::span<const uint8_t> mp3, std::string* error) {
  if (!open) {
    *error = "audio output not open";
    return false;
  }
  if (mp3.empty()) {
    *error = "no sound data";
    return false;
  }
  if (silent) {
    ++silentStarted;
    return true;
  }
  corvale_audio_effect(ContentKey(mp3), mp3.data(), static_cast<int>(mp3.size()));
  return true;
}

int EffectsStarted() {
  if (!open) return 0;
  if (silent) return silentStarted;
  return EM_ASM_INT({ return globalThis.corvaleAudio.started; });
}

int EffectsPlaying() { return open && !silent ? corvale_audio_effects_playing() : 0; }

PlayerRef PlayMusic(std::span<const uint8_t> mp3, double volume, std::string* error) {
  if (!open) {
    *error = "audio output not open";
    return nullptr;
  }
  if (mp3.empty()) {
    *error = "no sound data";
    return nullptr;
  }
  auto player = std::make_shared<Player>();
  player->volume = std::clamp(volume, 0.0, 1.0);
  if (!silent) {
    player->id = corvale_audio_music(ContentKey(mp3), mp3.data(), static_cast<int>(mp3.size()), player->volume);
  }
  currentMusic = player.get();
  return player;
}

void SetPlayerVolume(Player& player, double volume) {
  player.volume = std::clamp(volume, 0.0, 1.0);
  if (open && player.id != 0) corvale_audio_volume(player.id, player.volume);
}

double PlayerVolume(const Player& player) { return player.volume; }

bool PlayerIsPlaying(const Player& player) {
  if (!open || currentMusic != &player) return false;
  // Without an output the music counts as playing, so the loop does not restart it every tick.
  if (silent) return true;
  return corvale_audio_playing(player.id) != 0;
}

bool DecodeAudio(std::span<const uint8_t>, std::vector<int16_t>*, std::string* error) {
  // The browser decodes only asynchronously, into its own buffers.
  *error = "decoding to samples is not available in the browser";
  return false;
}

}  // namespace platform
