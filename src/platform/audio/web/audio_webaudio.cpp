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

#include "platform/audio/backend.h"

namespace platform::audio {

namespace {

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

namespace {

class WebAudioOutput final : public Output {
 public:
  explicit WebAudioOutput(int rate) : rate_(rate) {}
  ~WebAudioOutput() override { corvale_audio_close(); }

  int Rate() const override { return rate_; }

  bool PlayEffect(std::span<const uint8_t> mp3, std::string*) override {
    corvale_audio_effect(ContentKey(mp3), mp3.data(), static_cast<int>(mp3.size()));
    return true;
  }
  int EffectsStarted() override { return EM_ASM_INT({ return globalThis.corvaleAudio.started; }); }
  int EffectsPlaying() override { return corvale_audio_effects_playing(); }

  int StartMusic(std::span<const uint8_t> mp3, double volume, std::string*) override {
    return corvale_audio_music(ContentKey(mp3), mp3.data(), static_cast<int>(mp3.size()), volume);
  }
  void SetMusicVolume(int music, double volume) override { corvale_audio_volume(music, volume); }
  bool MusicPlaying(int music) override { return corvale_audio_playing(music) != 0; }
  void ReleaseMusic(int music) override { corvale_audio_release(music); }

 private:
  int rate_;
};

}  // namespace

std::unique_ptr<Output> OpenDeviceOutput(int rate, std::string* error) {
  const int actual = corvale_audio_open(rate);
  if (actual == 0) {
    *error = "no Web Audio in this browser";
    return nullptr;
  }
  return std::make_unique<WebAudioOutput>(actual);
}

}  // namespace platform::audio
