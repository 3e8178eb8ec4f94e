// soundgen: renders the program's eight recordings and encodes them as MP3 with lame.
//
// Regenerate SoundsSet/ after changing anything here (needs the `lame` command):
//   cmake --build build --target sounds
// which builds this program and runs `soundgen <repo>/SoundsSet`. `soundgen DIR --wav` also keeps
// the unencoded WAV beside each MP3, for listening while working on a sound. Commit the generator
// and SoundsSet/ together: the test sound_files_in_step renders afresh and compares byte for byte.
//
// Everything is synthesised from oscillators, noise and envelopes; noise comes from a fixed seed,
// so a run gives the same recordings every time. Each sound is levelled with the meter in
// recordings.h and its peaks limited under the ceiling there; the music is rendered as a loop, its
// tails folded back onto its start, so the end leads straight back into the beginning.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "recordings.h"

namespace {

constexpr int SR = soundgen::kRate;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// ---------------------------------------------------------------------------------------------
// Basics

struct Stereo {
  std::vector<float> l, r;
  explicit Stereo(size_t frames = 0) : l(frames, 0.f), r(frames, 0.f) {}
  size_t size() const { return l.size(); }
  // Adds a mono sample with constant-power panning (-1 left .. 1 right).
  void Add(size_t i, double v, double pan = 0) {
    if (i >= l.size()) return;
    double a = (pan + 1) * kPi / 4;
    l[i] += static_cast<float>(v * std::cos(a) * std::sqrt(2.0));
    r[i] += static_cast<float>(v * std::sin(a) * std::sqrt(2.0));
  }
  void Mix(const Stereo& other, double gain = 1, size_t at = 0) {
    for (size_t i = 0; i < other.size() && at + i < size(); ++i) {
      l[at + i] += static_cast<float>(other.l[i] * gain);
      r[at + i] += static_cast<float>(other.r[i] * gain);
    }
  }
  void Scale(double gain) {
    for (size_t i = 0; i < size(); ++i) {
      l[i] = static_cast<float>(l[i] * gain);
      r[i] = static_cast<float>(r[i] * gain);
    }
  }
  std::vector<float> Interleaved() const {
    std::vector<float> out(2 * size());
    for (size_t i = 0; i < size(); ++i) {
      out[2 * i] = l[i];
      out[2 * i + 1] = r[i];
    }
    return out;
  }
};

size_t Frames(double seconds) { return static_cast<size_t>(std::llround(seconds * SR)); }
double Mtof(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); }

struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  // Uniform in [-1, 1).
  double Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s / 2147483648.0 - 1;
  }
};

// Band-limited oscillators (PolyBLEP): clean square and saw waves without aliasing whistles.
double Blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

struct Osc {
  double phase = 0;
  double Saw(double freq) {
    double dt = freq / SR;
    double v = 2 * phase - 1 - Blep(phase, dt);
    Advance(dt);
    return v;
  }
  double Pulse(double freq, double duty) {
    double dt = freq / SR;
    // Centred: a narrow pulse would otherwise carry a constant offset.
    double v = (phase < duty ? 1 : -1) - (2 * duty - 1);
    v += Blep(phase, dt);
    v -= Blep(std::fmod(phase + 1 - duty, 1.0), dt);
    Advance(dt);
    return v;
  }
  double Sine(double freq) {
    double v = std::sin(kTwoPi * phase);
    Advance(freq / SR);
    return v;
  }
  void Advance(double dt) {
    phase += dt;
    phase -= std::floor(phase);
  }
};

// Zero-delay state-variable filter; cutoff may change every sample.
struct Svf {
  double ic1 = 0, ic2 = 0, lp = 0, bp = 0, hp = 0;
  void Run(double x, double cutoff, double q) {
    double g = std::tan(kPi * std::clamp(cutoff, 10.0, 0.45 * SR) / SR);
    double k = 1 / q;
    double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
  }
};

// Attack, then decay towards a sustain level, released at `gate` seconds.
double Adsr(double t, double gate, double attack, double decay, double sustain, double release) {
  auto held = [&](double u) {
    if (u < attack) return std::sin(kPi / 2 * u / attack);
    return sustain + (1 - sustain) * std::exp(-(u - attack) / decay);
  };
  if (t < gate) return held(t);
  double r = t - gate;
  if (r > release * 6) return 0;
  return held(gate) * std::exp(-r / release) * std::max(0.0, 1 - r / (release * 6));
}

// Smooth fades at both ends: a sound must start and stop without a click.
void FadeEdges(Stereo& s, double inSeconds, double outSeconds) {
  size_t fin = Frames(inSeconds), fout = Frames(outSeconds);
  for (size_t i = 0; i < fin && i < s.size(); ++i) {
    double g = std::pow(std::sin(kPi / 2 * i / fin), 2);
    s.l[i] = static_cast<float>(s.l[i] * g);
    s.r[i] = static_cast<float>(s.r[i] * g);
  }
  for (size_t i = 0; i < fout && i < s.size(); ++i) {
    size_t j = s.size() - 1 - i;
    double g = std::pow(std::sin(kPi / 2 * i / fout), 2);
    s.l[j] = static_cast<float>(s.l[j] * g);
    s.r[j] = static_cast<float>(s.r[j] * g);
  }
}

// A plate-like stereo reverb (eight damped combs and four allpasses per side).
Stereo Reverb(const Stereo& in, double room, double damp, size_t tailFrames) {
  static const int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int kAllpasses[] = {556, 441, 341, 225};
  const double scale = SR / 44100.0;
  Stereo out(in.size() + tailFrames);
  for (int side = 0; side < 2; ++side) {
    int spread = side ? 23 : 0;
    struct Comb {
      std::vector<float> buf;
      size_t pos = 0;
      double store = 0;
    };
    std::vector<Comb> combs;
    for (int c : kCombs) combs.push_back({std::vector<float>(static_cast<size_t>((c + spread) * scale), 0.f)});
    std::vector<std::vector<float>> aps;
    std::vector<size_t> apPos(4, 0);
    for (int a : kAllpasses) aps.emplace_back(static_cast<size_t>((a + spread) * scale), 0.f);
    std::vector<float>& dst = side ? out.r : out.l;
    for (size_t i = 0; i < out.size(); ++i) {
      double x = i < in.size() ? 0.5 * (in.l[i] + in.r[i]) * 0.03 : 0;
      double acc = 0;
      for (Comb& c : combs) {
        double y = c.buf[c.pos];
        c.store = y * (1 - damp) + c.store * damp;
        c.buf[c.pos] = static_cast<float>(x + c.store * room);
        c.pos = (c.pos + 1) % c.buf.size();
        acc += y;
      }
      for (size_t a = 0; a < aps.size(); ++a) {
        double b = aps[a][apPos[a]];
        aps[a][apPos[a]] = static_cast<float>(acc + b * 0.5);
        acc = b - acc;
        apPos[a] = (apPos[a] + 1) % aps[a].size();
      }
      dst[i] = static_cast<float>(acc);
    }
  }
  return out;
}

// Keeps peaks under `ceilingDb` with a short look-ahead, so the gain moves before a peak arrives.
void Limit(Stereo& s, double ceilingDb) {
  const double ceiling = std::pow(10.0, ceilingDb / 20);
  const size_t look = Frames(0.002);
  const double release = std::exp(-1.0 / (0.08 * SR));
  size_t n = s.size();
  std::vector<double> need(n, 1.0);
  for (size_t i = 0; i < n; ++i) {
    double peak = std::max(std::fabs(s.l[i]), std::fabs(s.r[i]));
    if (peak > ceiling) need[i] = ceiling / peak;
  }
  // The gain reaching each frame is the smallest need within the look-ahead, eased back up.
  std::vector<double> gain(n, 1.0);
  double g = 1.0;
  for (size_t i = 0; i < n; ++i) {
    double want = 1.0;
    for (size_t j = i; j < std::min(n, i + look + 1); ++j) want = std::min(want, need[j]);
    g = want < g ? want : want + (g - want) * release;
    gain[i] = g;
  }
  for (size_t i = 0; i < n; ++i) {
    s.l[i] = static_cast<float>(std::clamp(s.l[i] * gain[i], -ceiling, ceiling));
    s.r[i] = static_cast<float>(std::clamp(s.r[i] * gain[i], -ceiling, ceiling));
  }
}

// Takes away any constant offset and the inaudible rumble below 20 Hz.
void BlockDc(Stereo& s) {
  const double k = std::exp(-kTwoPi * 20 / SR);
  for (std::vector<float>* ch : {&s.l, &s.r}) {
    double x1 = 0, y1 = 0;
    for (float& v : *ch) {
      double y = v - x1 + k * y1;
      x1 = v;
      y1 = y;
      v = static_cast<float>(y);
    }
  }
}

// Brings a sound to its loudness target and its peaks under the ceiling.
void Level(Stereo& s, bool music) {
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<float> v = s.Interleaved();
    double now = music ? soundgen::MeanLoudness(v, SR) : soundgen::LoudestMoment(v, SR);
    double target = music ? soundgen::kMusicLoudness : soundgen::kEffectLoudness;
    s.Scale(std::pow(10.0, (target - now) / 20));
    Limit(s, soundgen::kPeakCeiling);
  }
}

// ---------------------------------------------------------------------------------------------
// Instruments of the music. Each renders one note into a bus at time t0 (seconds).

// Lead: two slightly detuned pulse waves through a softening filter, with a late vibrato.
void Lead(Stereo& bus, double t0, double len, double midi, double vel) {
  Osc a, b;
  Svf f;
  double freq = Mtof(midi);
  size_t start = Frames(t0), n = Frames(len + 0.5);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double vib = 1 + 0.006 * std::sin(kTwoPi * 5.5 * t) * std::clamp((t - 0.22) / 0.25, 0.0, 1.0);
    double x = 0.6 * a.Pulse(freq * vib * 1.0035, 0.5) + 0.4 * b.Pulse(freq * vib * 0.9965, 0.28);
    f.Run(x, 2000 + 3400 * std::exp(-t / 0.12), 0.8);
    double env = Adsr(t, len, 0.012, 0.25, 0.7, 0.07);
    bus.Add(start + i, f.lp * env * vel, 0);
  }
}

// Glockenspiel: a struck bar, its partials far from harmonic and quick to die.
void Glock(Stereo& bus, double t0, double midi, double vel, double pan) {
  static const double ratio[] = {1, 2.756, 5.404, 8.933};
  static const double amp[] = {1, 0.3, 0.12, 0.05};
  static const double decay[] = {0.9, 0.35, 0.12, 0.06};
  double freq = Mtof(midi);
  size_t start = Frames(t0), n = Frames(2.5);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double v = 0;
    for (int p = 0; p < 4; ++p) {
      if (freq * ratio[p] < 0.45 * SR) v += amp[p] * std::exp(-t / decay[p]) * std::sin(kTwoPi * freq * ratio[p] * t);
    }
    v *= std::min(1.0, t / 0.0015);
    bus.Add(start + i, v * vel, pan);
  }
}

// Electric piano: two-operator FM whose brightness falls away after the strike.
void Epiano(Stereo& bus, double t0, double len, double midi, double vel, double pan) {
  double freq = Mtof(midi);
  size_t start = Frames(t0), n = Frames(len + 0.6);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double index = 0.35 + 1.6 * std::exp(-t / 0.18);
    double v = std::sin(kTwoPi * freq * t + index * std::sin(kTwoPi * freq * t));
    v += 0.12 * std::sin(kTwoPi * freq * 7 * t) * std::exp(-t / 0.025);
    double env = Adsr(t, len, 0.003, 0.6, 0.35, 0.08);
    bus.Add(start + i, 2 * v * env * vel, pan);
  }
}

// Pad: three detuned saws, darkened, swelling in slowly.
void Pad(Stereo& bus, double t0, double len, double midi, double vel, double pan) {
  Osc o[3];
  o[1].phase = 0.33;
  o[2].phase = 0.71;
  Svf f;
  double freq = Mtof(midi);
  size_t start = Frames(t0), n = Frames(len + 1.0);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double x = o[0].Saw(freq * 0.996) + o[1].Saw(freq) + o[2].Saw(freq * 1.004);
    f.Run(x / 3, 1300, 0.7);
    double env = Adsr(t, len, 0.35, 1.0, 1.0, 0.25);
    bus.Add(start + i, f.lp * env * vel, pan);
  }
}

// Bass: a saw with a sub sine under it, plucked by a closing filter.
void Bass(Stereo& bus, double t0, double len, double midi, double vel) {
  Osc saw, sub;
  Svf f;
  double freq = Mtof(midi);
  size_t start = Frames(t0), n = Frames(len + 0.2);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double x = 0.55 * saw.Saw(freq) + 0.6 * sub.Sine(freq);
    f.Run(x, 420 + 1500 * std::exp(-t / 0.07), 1.1);
    double env = Adsr(t, len, 0.004, 0.3, 0.8, 0.03);
    bus.Add(start + i, f.lp * env * vel, 0);
  }
}

void Kick(Stereo& bus, double t0, double vel) {
  size_t start = Frames(t0), n = Frames(0.45);
  double phase = 0;
  Noise noise(7);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double freq = 48 + 110 * std::exp(-t / 0.035);
    phase += freq / SR;
    double v = std::sin(kTwoPi * phase) * std::exp(-t / 0.18) * std::min(1.0, t / 0.001);
    v += 0.25 * noise.Next() * std::exp(-t / 0.003);
    bus.Add(start + i, 0.6 * v * vel, 0);
  }
}

void Snare(Stereo& bus, double t0, double vel, uint32_t seed) {
  size_t start = Frames(t0), n = Frames(0.35);
  Noise noise(seed);
  Svf f;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double body = 0.5 * std::sin(kTwoPi * 185 * t) + 0.3 * std::sin(kTwoPi * 330 * t);
    f.Run(noise.Next(), 5000, 0.6);
    double v = body * std::exp(-t / 0.05) + 0.8 * (f.bp + 0.5 * f.hp) * std::exp(-t / 0.11);
    bus.Add(start + i, 1.6 * v * std::min(1.0, t / 0.001) * vel, 0.05);
  }
}

void Clap(Stereo& bus, double t0, double vel, uint32_t seed) {
  size_t start = Frames(t0), n = Frames(0.3);
  Noise noise(seed);
  Svf f;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    // Several hands a few milliseconds apart, then the room.
    double env = 0;
    for (double at : {0.0, 0.011, 0.023}) {
      if (t >= at) env = std::max(env, std::exp(-(t - at) / 0.006));
    }
    if (t >= 0.03) env = std::max(env, 0.6 * std::exp(-(t - 0.03) / 0.09));
    f.Run(noise.Next(), 1300, 1.2);
    bus.Add(start + i, f.bp * env * std::min(1.0, t / 0.0008) * vel, -0.1);
  }
}

// Hats and cymbals: a metallic cluster of square waves plus noise, high-passed.
void Metal(Stereo& bus, double t0, double decay, double vel, double pan, uint32_t seed, double cutoff) {
  static const double freqs[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  size_t start = Frames(t0), n = Frames(decay * 7);
  Noise noise(seed);
  Osc o[6];
  Svf f1, f2;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double x = 0;
    for (int k = 0; k < 6; ++k) x += o[k].Pulse(freqs[k] * 1.7, 0.5);
    x = x / 6 + 0.7 * noise.Next();
    f1.Run(x, cutoff, 0.7);
    f2.Run(f1.hp, cutoff, 0.7);
    double env = std::exp(-t / decay) * std::min(1.0, t / 0.0006);
    bus.Add(start + i, 1.5 * f2.hp * env * vel, pan);
  }
}

void Shaker(Stereo& bus, double t0, double vel, double pan, uint32_t seed) {
  size_t start = Frames(t0), n = Frames(0.09);
  Noise noise(seed);
  Svf f;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    f.Run(noise.Next(), 7500, 0.8);
    double env = std::sin(kPi * std::min(1.0, t / 0.09));
    bus.Add(start + i, f.hp * env * env * vel, pan);
  }
}

// ---------------------------------------------------------------------------------------------
// The music: "Lucky Seat Parade", 120 beats a minute, 36 bars in C major.
//   intro (4) - A (8) - A' (8) - B (8) - A'' (8), the last bar turning back to the intro.

constexpr double kBeat = 0.5;
constexpr double kEighth = kBeat / 2;
constexpr double kBar = 4 * kBeat;

struct Note {
  double at;  // in eighths from the start of its phrase
  double len;
  int midi;   // -1 rest
};

int NoteNumber(const std::string& name) {
  static const std::map<char, int> pc = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  if (name == "R") return -1;
  int n = pc.at(name[0]);
  size_t i = 1;
  if (name[i] == '#') n += 1, ++i;
  if (name[i] == 'b') n -= 1, ++i;
  return 12 * (std::stoi(name.substr(i)) + 1) + n;
}

// "C5:1 E5:1 G5:2 | ..." : note names with lengths in eighths; bars are marked for the reader only.
std::vector<Note> Phrase(const std::string& text) {
  std::vector<Note> notes;
  std::istringstream in(text);
  std::string word;
  double at = 0;
  while (in >> word) {
    if (word == "|") continue;
    size_t colon = word.find(':');
    double len = std::stod(word.substr(colon + 1));
    notes.push_back({at, len, NoteNumber(word.substr(0, colon))});
    at += len;
  }
  return notes;
}

struct Chord {
  int root;                // pitch class
  std::vector<int> tones;  // pitch classes
};

Chord ChordNamed(const std::string& name) {
  static const std::map<std::string, Chord> chords = {
      {"C", {0, {0, 4, 7}}},   {"G", {7, {7, 11, 2}}},      {"Am", {9, {9, 0, 4}}},
      {"Em", {4, {4, 7, 11}}}, {"F", {5, {5, 9, 0}}},       {"Dm", {2, {2, 5, 9}}},
      {"G7", {7, {7, 11, 2, 5}}},
  };
  return chords.at(name);
}

// A close voicing of the chord whose notes sit nearest to `centre`.
std::vector<int> Voicing(const Chord& chord, double centre) {
  std::vector<int> best;
  double bestDist = 1e9;
  for (int low = static_cast<int>(centre) - 12; low <= static_cast<int>(centre) + 12; ++low) {
    if (std::find(chord.tones.begin(), chord.tones.end(), low % 12) == chord.tones.end()) continue;
    std::vector<int> v;
    for (int m = low; m < low + 12; ++m) {
      if (std::find(chord.tones.begin(), chord.tones.end(), m % 12) != chord.tones.end()) v.push_back(m);
    }
    double mean = 0;
    for (int m : v) mean += m;
    mean /= v.size();
    if (std::fabs(mean - centre) < bestDist) bestDist = std::fabs(mean - centre), best = v;
  }
  return best;
}

struct Section {
  std::vector<std::vector<std::string>> bars;  // chords per bar (one or two)
  std::string melody;                          // empty: no lead
  bool glockDoubles, glockArpeggio, pad;
  int drums;  // 0 intro, 1 A, 2 A', 3 B, 4 A''
};

Stereo RenderMusic() {
  const std::string aStart =
      "C5:1 E5:1 G5:2 E5:1 G5:1 C6:2 | B5:1 A5:1 G5:2 D5:2 R:2 | A5:1 C6:1 E6:3 D6:1 C6:1 A5:1 | "
      "B5:3 G5:1 E5:4 | A5:1 F5:1 A5:1 C6:1 D6:2 C6:1 A5:1 | G5:2 E5:1 G5:1 C6:3 E5:1 | ";
  const std::vector<Section> song = {
      {{{"C"}, {"Am"}, {"F"}, {"G"}}, "", false, true, false, 0},
      {{{"C"}, {"G"}, {"Am"}, {"Em"}, {"F"}, {"C"}, {"Dm"}, {"G"}},
       aStart + "F5:1 E5:1 D5:1 F5:1 A5:2 G5:1 F5:1 | D5:2 B4:1 D5:1 G5:4", false, false, false, 1},
      {{{"C"}, {"G"}, {"Am"}, {"Em"}, {"F"}, {"C"}, {"F", "G"}, {"C"}},
       aStart + "A5:1 G5:1 F5:1 A5:1 G5:1 F5:1 E5:1 D5:1 | C5:4 R:2 E5:1 G5:1", true, false, true, 2},
      {{{"F"}, {"G"}, {"Em"}, {"Am"}, {"F"}, {"G"}, {"Am"}, {"G"}},
       "A5:3 G5:1 F5:2 A5:2 | G5:3 F5:1 D5:2 G5:2 | E5:3 D5:1 B4:2 E5:2 | C5:2 E5:2 A5:4 | "
       "F5:1 A5:1 C6:1 F6:1 E6:1 D6:1 C6:2 | D6:2 B5:1 G5:1 B5:2 D6:2 | C6:3 B5:1 A5:2 E5:2 | "
       "D6:1 C6:1 B5:1 A5:1 G5:1 F5:1 E5:1 D5:1",
       false, true, true, 3},
      {{{"C"}, {"G"}, {"Am"}, {"Em"}, {"F"}, {"C"}, {"Dm"}, {"G7"}},
       aStart + "F5:1 E5:1 D5:1 F5:1 A5:2 G5:1 F5:1 | D5:2 B4:1 D5:1 F5:2 G5:2", true, false, true, 4},
  };

  int totalBars = 0;
  for (const Section& s : song) totalBars += static_cast<int>(s.bars.size());
  const double length = totalBars * kBar;  // 72 s
  const size_t tail = Frames(4.0);
  const size_t frames = Frames(length) + tail;
  Stereo dry(frames), leadBus(frames), verbSend(frames);
  Noise humanise(2024);
  auto vary = [&](double v) { return v * (1 + 0.08 * humanise.Next()); };
  uint32_t seed = 1;

  int barIndex = 0;
  for (const Section& sec : song) {
    const double t0 = barIndex * kBar;
    // Lead and its glockenspiel double.
    if (!sec.melody.empty()) {
      for (const Note& n : Phrase(sec.melody)) {
        if (n.midi < 0) continue;
        double at = t0 + n.at * kEighth, len = n.len * kEighth * 0.92;
        Lead(leadBus, at, len, n.midi, 0.30);
        if (sec.glockDoubles) Glock(verbSend, at, n.midi + 12, 0.10, 0.35);
      }
    }
    for (size_t b = 0; b < sec.bars.size(); ++b) {
      const double bt = t0 + b * kBar;
      const bool lastOfSection = b + 1 == sec.bars.size();
      const double span = kBar / sec.bars[b].size();
      for (size_t c = 0; c < sec.bars[b].size(); ++c) {
        const Chord chord = ChordNamed(sec.bars[b][c]);
        const double ct = bt + c * span;
        const int root = 36 + chord.root;
        // Bass: a skipping figure on root, octave and fifth.
        if (span == kBar) {
          const double at[] = {0, 2, 3, 4, 6, 7}, len[] = {2, 1, 1, 2, 1, 1};
          const int up[] = {0, 0, 12, 0, 7, 12};
          for (int k = 0; k < 6; ++k) Bass(dry, ct + at[k] * kEighth, len[k] * kEighth * 0.8, root + up[k], vary(0.55));
        } else {
          const double at[] = {0, 2, 3}, len[] = {2, 1, 1};
          const int up[] = {0, 12, 7};
          for (int k = 0; k < 3; ++k) Bass(dry, ct + at[k] * kEighth, len[k] * kEighth * 0.8, root + up[k], vary(0.55));
        }
        // Piano: the 3-3-2 push, or held chords in the B section.
        std::vector<int> voicing = Voicing(chord, 66);
        const bool held = sec.drums == 3;
        std::vector<double> hits = held ? std::vector<double>{0, 4} : std::vector<double>{0, 3, 6};
        if (span != kBar) hits = {0, 3};
        for (double h : hits) {
          double len = (held ? 3.6 : 1.4) * kEighth;
          for (size_t v = 0; v < voicing.size(); ++v) {
            Epiano(dry, ct + h * kEighth, len, voicing[v], vary(0.075), -0.35 + 0.1 * v);
          }
        }
        if (sec.pad) {
          for (size_t v = 0; v < voicing.size(); ++v) {
            Pad(verbSend, ct, span - 0.05, voicing[v] - 12 + (v == 0 ? 12 : 0), 0.10, v % 2 ? 0.7 : -0.7);
          }
        }
        if (sec.glockArpeggio) {
          std::vector<int> up = Voicing(chord, 78);
          const int pattern[] = {0, 1, 2, 3, 2, 1, 2, 3};
          for (int k = 0; k < static_cast<int>(span / kEighth); ++k) {
            int idx = pattern[k % 8];
            int m = idx < static_cast<int>(up.size()) ? up[idx] : up[0] + 12;
            if (idx == 3) m = up[0] + 12;
            Glock(verbSend, ct + k * kEighth, m, vary(k % 2 ? 0.06 : 0.09), 0.3);
          }
        }
      }

      // Drums.
      const bool fill = lastOfSection && sec.drums >= 1;
      if (b == 0) Metal(verbSend, bt, 0.45, 0.35, 0.4, seed++, 5000);
      for (int beat = 0; beat < 4; ++beat) {
        double t = bt + beat * kBeat;
        bool fillHere = fill && beat >= (sec.drums >= 3 ? 2 : 3);
        if (sec.drums == 0) {
          if (beat % 2 == 0) Kick(dry, t, 0.9);
          if (beat % 2 == 1) Snare(dry, t, 0.28, seed++);
        } else if (sec.drums == 3) {
          if (beat == 0 || beat == 2) Kick(dry, t, 0.9);
          if (beat == 1) Kick(dry, t + kEighth, 0.6);
          if (beat % 2 == 1 && !fillHere) Snare(dry, t, 0.45, seed++), Clap(verbSend, t, 0.5, seed++);
        } else {
          Kick(dry, t, beat == 0 ? 0.95 : 0.85);
          if (beat % 2 == 1 && !fillHere) Snare(dry, t, 0.45, seed++), Clap(verbSend, t, 0.45, seed++);
        }
        if (fillHere) {
          int steps = sec.drums == 1 ? 2 : 4;  // eighths after A, sixteenths before the big sections
          for (int k = 0; k < steps; ++k) {
            double ft = t + k * kBeat / steps;
            double rise = 0.25 + 0.35 * ((beat - 2) * steps + k) / (2.0 * steps);
            Snare(dry, ft, rise, seed++);
          }
        }
        // Hats: eighths; in A' and A'' the offbeat opens up; in B sixteenths, lighter.
        if (sec.drums == 3) {
          for (int k = 0; k < 4; ++k) Metal(dry, t + k * kBeat / 4, 0.025, k % 2 ? 0.10 : 0.16, 0.3, seed++, 8000);
        } else {
          Metal(dry, t, 0.03, 0.17, 0.3, seed++, 8000);
          if (sec.drums == 2 || sec.drums == 4) {
            Metal(dry, t + kEighth, 0.12, 0.16, 0.3, seed++, 7000);
            Shaker(dry, t + kEighth / 2, 0.05, -0.5, seed++);
            Shaker(dry, t + 3 * kEighth / 2, 0.05, -0.5, seed++);
          } else {
            Metal(dry, t + kEighth, 0.03, 0.12, 0.3, seed++, 8000);
          }
        }
      }
    }
    barIndex += static_cast<int>(sec.bars.size());
  }

  // Lead echo and the shared room.
  Stereo echo(frames);
  const size_t d = Frames(3 * kEighth);
  for (size_t i = d; i < frames; ++i) {
    echo.l[i] = static_cast<float>(0.5 * (leadBus.l[i - d] + leadBus.r[i - d]) + 0.35 * echo.r[i - d]);
    echo.r[i] = static_cast<float>(0.35 * echo.l[i - d]);
  }
  Stereo mix(frames);
  mix.Mix(dry);
  mix.Mix(leadBus);
  mix.Mix(echo, 0.22);
  mix.Mix(verbSend);
  Stereo roomIn(frames);
  roomIn.Mix(verbSend, 1.0);
  roomIn.Mix(leadBus, 0.5);
  roomIn.Mix(dry, 0.15);
  Stereo room = Reverb(roomIn, 0.82, 0.35, 0);
  mix.Mix(room, 0.9);

  // Fold everything that rings past the end back onto the start: the loop as heard.
  const size_t loop = Frames(length);
  Stereo out(loop);
  for (size_t i = 0; i < frames; ++i) {
    out.l[i % loop] += mix.l[i];
    out.r[i % loop] += mix.r[i];
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Effects

Stereo WithRoom(const Stereo& dry, double send, double room, double damp) {
  Stereo wet = Reverb(dry, room, damp, 0);
  Stereo out(dry.size());
  out.Mix(dry);
  out.Mix(wet, send);
  return out;
}

// A struck bell: partials slightly above the harmonics, the high ones fading first.
void Bell(Stereo& bus, double t0, double freq, double vel, double pan, double length) {
  static const double ratio[] = {1, 2.01, 3.02, 4.16, 5.43};
  static const double amp[] = {1, 0.45, 0.22, 0.1, 0.05};
  static const double decay[] = {0.45, 0.22, 0.12, 0.07, 0.04};
  size_t start = Frames(t0), n = Frames(length);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double v = 0;
    for (int p = 0; p < 5; ++p) {
      if (freq * ratio[p] < 0.45 * SR) v += amp[p] * std::exp(-t / decay[p]) * std::sin(kTwoPi * freq * ratio[p] * t);
    }
    bus.Add(start + i, v * std::min(1.0, t / 0.002) * vel, pan);
  }
}

// "des": a confirming two-note chime, up a fourth.
Stereo Deside(double seconds) {
  Stereo s(Frames(seconds));
  Bell(s, 0.0, Mtof(88), 0.5, -0.15, seconds);  // E6
  Bell(s, 0.09, Mtof(93), 0.6, 0.15, seconds);  // A6
  return WithRoom(s, 0.35, 0.7, 0.4);
}

// "lig": a bright shimmer rising with the white flash.
Stereo Light(double seconds) {
  Stereo s(Frames(seconds));
  // A quick upward run over three octaves of a major chord.
  const int steps[] = {0, 4, 7, 12, 16, 19, 24, 28, 31, 36};
  for (int k = 0; k < 10; ++k) {
    double at = 0.05 + 0.075 * k;
    Glock(s, at, 79 + steps[k], 0.35 - 0.015 * k, k % 2 ? 0.5 : -0.5);
  }
  // A rising sweep of shining partials underneath.
  Noise noise(11);
  Svf f;
  double ph[3] = {0, 0, 0};
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / SR;
    double swell = std::sin(kPi / 2 * std::min(1.0, t / 0.8)) * std::exp(-std::max(0.0, t - 0.9) / 0.45);
    double base = 700 * std::pow(2.0, 2.0 * std::min(t, 1.1) / 1.1);  // two octaves up
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      ph[k] += base * (1 + k * 0.5) * (1 + 0.003 * k) / SR;
      v += std::sin(kTwoPi * ph[k]) / (1 + k);
    }
    f.Run(noise.Next(), base * 4, 3.0);
    double sparkle = f.bp * 0.5;
    s.Add(i, 0.18 * swell * v, -0.2);
    s.Add(i, 0.18 * swell * sparkle, 0.3);
  }
  return WithRoom(s, 0.6, 0.86, 0.2);
}

// "dak": a low dark hit, a boom with a grumbling cluster.
Stereo Dark(double seconds) {
  Stereo s(Frames(seconds));
  Noise noise(23);
  Svf thump, grumble;
  Osc a, b;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / SR;
    double freq = 38 + 80 * std::exp(-t / 0.09);
    phase += freq / SR;
    double boom = std::sin(kTwoPi * phase) * std::exp(-t / 0.55);
    thump.Run(noise.Next(), 350, 0.8);
    double hit = thump.lp * std::exp(-t / 0.05) * 1.5;
    grumble.Run(a.Saw(Mtof(33)) + b.Saw(Mtof(34)), 260 + 500 * std::exp(-t / 0.15), 1.0);
    double cluster = grumble.lp * 0.6 * std::exp(-t / 0.6);
    double v = (boom + hit + cluster) * std::min(1.0, t / 0.002);
    s.Add(i, v, 0);
  }
  return WithRoom(s, 0.45, 0.8, 0.7);
}

// A bright brass voice: a saw opening its filter as it is blown, with a little breath.
void Brass(Stereo& bus, double t0, double len, double midi, double vel, double pan) {
  Osc o1, o2;
  Svf f;
  double freq = Mtof(midi);
  size_t start = Frames(t0), n = Frames(len + 0.4);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / SR;
    double vib = 1 + 0.005 * std::sin(kTwoPi * 5.8 * t) * std::clamp((t - 0.3) / 0.3, 0.0, 1.0);
    double x = o1.Saw(freq * vib) + 0.5 * o2.Saw(freq * vib * 1.003);
    double open = std::min(1.0, t / 0.05);
    f.Run(x, 700 + 3200 * open * (0.7 + 0.3 * std::exp(-t / 0.3)), 0.9);
    double env = Adsr(t, len, 0.02, 0.3, 0.8, 0.12);
    bus.Add(start + i, f.lp * env * vel, pan);
  }
}

// "get": a short fanfare, ta-ta-ta-taaa, landing on a full chord with a cymbal.
Stereo Get(double seconds) {
  Stereo s(Frames(seconds));
  const double hits[] = {0.0, 0.12, 0.24};
  const int top[] = {79, 79, 79}, mid[] = {76, 76, 76}, low[] = {72, 72, 72};
  for (int k = 0; k < 3; ++k) {
    Brass(s, hits[k], 0.08, top[k], 0.22, 0.1);
    Brass(s, hits[k], 0.08, mid[k], 0.16, -0.2);
    Brass(s, hits[k], 0.08, low[k], 0.14, 0.25);
  }
  const double land = 0.36, hold = 1.5;
  Brass(s, land, hold, 84, 0.24, 0.1);  // C6
  Brass(s, land, hold, 79, 0.17, -0.25);
  Brass(s, land, hold, 76, 0.15, 0.3);
  Brass(s, land, hold, 72, 0.14, -0.1);
  Bass(s, land, hold, 48, 0.5);
  Metal(s, land, 0.5, 0.25, 0.2, 99, 5000);
  Kick(s, land, 0.6);
  for (int k = 0; k < 4; ++k) Glock(s, land + 0.05 * k, 84 + std::array<int, 4>{0, 4, 7, 12}[k], 0.12, 0.5);
  return WithRoom(s, 0.4, 0.8, 0.3);
}

// "shift": a soft pop.
Stereo Shift(double seconds) {
  Stereo s(Frames(seconds));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / SR;
    double freq = 320 + 520 * (1 - std::exp(-t / 0.02));
    phase += freq / SR;
    double v = std::sin(kTwoPi * phase) * std::exp(-t / 0.035);
    s.Add(i, v, 0);
  }
  return WithRoom(s, 0.15, 0.5, 0.5);
}

// "select": a light tick, like a small wooden block.
Stereo Select(double seconds) {
  Stereo s(Frames(seconds));
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / SR;
    double v = std::sin(kTwoPi * 1900 * t) * std::exp(-t / 0.012) + 0.35 * std::sin(kTwoPi * 4400 * t) * std::exp(-t / 0.006);
    s.Add(i, v, 0);
  }
  return s;
}

// "pull": the gacha handle cranked round with a ratchet, then the capsule rolling out and landing.
Stereo Pull(double seconds) {
  Stereo s(Frames(seconds));
  Noise noise(31);
  // Ratchet clicks, quickening as the handle gets going, then steady.
  std::vector<double> clicks;
  double t = 0.0, gap = 0.11;
  while (t < 0.85) {
    clicks.push_back(t);
    t += gap;
    gap = std::max(0.06, gap * 0.9);
  }
  int k = 0;
  for (double at : clicks) {
    Svf f;
    size_t start = Frames(at), n = Frames(0.05);
    double ring = k % 2 ? 2700 : 3100;
    for (size_t i = 0; i < n; ++i) {
      double u = static_cast<double>(i) / SR;
      f.Run(noise.Next(), ring, 6);
      double v = f.bp * std::exp(-u / 0.008) * 1.5 + 0.4 * std::sin(kTwoPi * 900 * u) * std::exp(-u / 0.01);
      s.Add(start + i, v * std::min(1.0, u / 0.0005), k % 2 ? 0.25 : -0.25);
    }
    ++k;
  }
  // The crank's gear grinding low under the clicks.
  {
    Svf f;
    for (size_t i = 0; i < Frames(0.9); ++i) {
      double u = static_cast<double>(i) / SR;
      f.Run(noise.Next(), 500, 2);
      double env = std::sin(kPi * u / 0.9) * (0.6 + 0.4 * std::sin(kTwoPi * 14 * u));
      s.Add(i, f.bp * env * 0.5, 0);
    }
  }
  // The capsule rolls down the chute: a rumble with irregular knocks, fading, then lands.
  {
    Svf f;
    Noise bumps(57);
    double next = 0.9;
    const double landAt = 1.45;
    for (size_t i = Frames(0.88); i < Frames(landAt); ++i) {
      double u = static_cast<double>(i) / SR;
      f.Run(noise.Next(), 380, 1.5);
      double env = std::sin(kPi * std::min(1.0, (u - 0.88) / (landAt - 0.88)));
      s.Add(i, f.bp * env * 0.9, 0.1);
    }
    while (next < landAt - 0.03) {
      double at = next;
      Svf knock;
      for (size_t i = 0; i < Frames(0.03); ++i) {
        double u = static_cast<double>(i) / SR;
        knock.Run(noise.Next(), 650, 4);
        s.Add(Frames(at) + i, knock.bp * std::exp(-u / 0.006) * 1.2, 0.1);
      }
      next += 0.045 + 0.03 * (bumps.Next() + 1) / 2;
    }
    // The landing: a hollow plastic clunk.
    size_t start = Frames(landAt);
    for (size_t i = 0; start + i < s.size(); ++i) {
      double u = static_cast<double>(i) / SR;
      double v = 0.9 * std::sin(kTwoPi * 210 * u) * std::exp(-u / 0.05) + 0.5 * std::sin(kTwoPi * 640 * u) * std::exp(-u / 0.025);
      s.Add(start + i, v * std::min(1.0, u / 0.001), 0.1);
    }
  }
  return WithRoom(s, 0.2, 0.6, 0.5);
}

// ---------------------------------------------------------------------------------------------
// Output

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(SR);
  u32(SR * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  return std::fclose(f) == 0;
}

bool Encode(const Stereo& s, const std::string& path, bool wav) {
  std::vector<int16_t> pcm(2 * s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    pcm[2 * i] = static_cast<int16_t>(std::lround(std::clamp(s.l[i], -1.f, 1.f) * 32767));
    pcm[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(s.r[i], -1.f, 1.f) * 32767));
  }
  const std::string wavPath = path.substr(0, path.size() - 4) + ".wav";
  if (!WriteWav(wavPath, pcm)) return false;
  const std::string cmd = "lame --quiet -m j -b 128 '" + wavPath + "' '" + path + "'";
  const bool ok = std::system(cmd.c_str()) == 0;
  if (!wav) std::remove(wavPath.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: soundgen OUTPUT_DIR [--wav]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool wav = argc > 2 && std::string(argv[2]) == "--wav";
  const std::map<std::string, std::function<Stereo(double)>> makers = {
      {"deside.mp3", Deside},  {"light.mp3", Light},     {"dark.mp3", Dark},     {"get.mp3", Get},
      {"increase.mp3", Shift}, {"select.mp3", Select},   {"pull.mp3", Pull},
      {"main_bgm.mp3", [](double) { return RenderMusic(); }},
  };
  for (const soundgen::Recording& rec : soundgen::kRecordings) {
    Stereo s = makers.at(rec.file)(rec.seconds);
    s.l.resize(Frames(rec.seconds), 0.f);
    s.r.resize(Frames(rec.seconds), 0.f);
    BlockDc(s);
    if (rec.music) {
      FadeEdges(s, 0.003, 0.003);
    } else {
      FadeEdges(s, 0.004, std::min(0.25, rec.seconds / 4));
    }
    Level(s, rec.music);
    std::vector<float> v = s.Interleaved();
    std::printf("%-14s %6.2f s  peak %6.2f dBFS  loudest %6.2f  mean %6.2f\n", rec.file, rec.seconds,
                soundgen::PeakDb(v), soundgen::LoudestMoment(v, SR), soundgen::MeanLoudness(v, SR));
    if (!Encode(s, dir + "/" + rec.file, wav)) {
      std::fprintf(stderr, "soundgen: encoding %s failed (is lame installed?)\n", rec.file);
      return 1;
    }
  }
  return 0;
}
