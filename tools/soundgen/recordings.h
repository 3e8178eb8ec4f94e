#pragma once
// What soundgen promises about each recording, and the meter it levels them with. The test of the
// shipped files reads the same table, so the files and the promises cannot drift apart unnoticed.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace soundgen {

constexpr int kRate = 32000;

struct Recording {
  const char* file;  // under SoundsSet/
  double seconds;    // exact length of the decoded file
  bool music;
};

constexpr Recording kRecordings[] = {
    {"deside.mp3", 0.8, false},    {"light.mp3", 2.4, false},   {"dark.mp3", 1.8, false},
    {"get.mp3", 2.6, false},       {"main_bgm.mp3", 72.0, true}, {"increase.mp3", 0.2, false},
    {"select.mp3", 0.1, false},    {"pull.mp3", 1.8, false},
};

// Effects are levelled on their loudest 100 ms, the music on its mean over the whole piece, both
// K-weighted (roughly as loud as the ear hears it). The music sits a little under the effects.
constexpr double kEffectLoudness = -13.0;
constexpr double kMusicLoudness = -20.0;
// The generator limits peaks here; the encoded file must stay under kPeakLimit.
constexpr double kPeakCeiling = -2.0;
constexpr double kPeakLimit = -1.0;

inline double ToDb(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-9)); }

// Peak of interleaved stereo samples in dBFS.
inline double PeakDb(std::span<const float> stereo) {
  float peak = 0;
  for (float v : stereo) peak = std::max(peak, std::fabs(v));
  return ToDb(peak);
}

// Mean square per frame after the K-weighting filter, summed over both channels.
inline std::vector<double> WeightedPower(std::span<const float> stereo, int rate) {
  struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double Run(double x) {
      double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  const double pi = 3.14159265358979323846;
  // High shelf: about +4 dB above 1.7 kHz.
  double k = std::tan(pi * 1681.974450955533 / rate);
  double q = 0.7071752369554196;
  double vh = std::pow(10.0, 3.999843853973347 / 20);
  double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  // High pass: the ear hardly hears below 40 Hz.
  k = std::tan(pi * 38.13547087602444 / rate);
  q = 0.5003270373238773;
  a0 = 1 + k / q + k * k;
  Biquad low{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  Biquad shelfR = shelf, lowR = low;
  size_t frames = stereo.size() / 2;
  std::vector<double> power(frames);
  for (size_t i = 0; i < frames; ++i) {
    double l = low.Run(shelf.Run(stereo[2 * i]));
    double r = lowR.Run(shelfR.Run(stereo[2 * i + 1]));
    power[i] = l * l + r * r;
  }
  return power;
}

inline double PowerToLoudness(double meanSquare) { return -0.691 + 10 * std::log10(std::max(meanSquare, 1e-12)); }

// The loudest 100 ms window (stepped by 10 ms); a sound shorter than the window counts as padded
// with silence.
inline double LoudestMoment(std::span<const float> stereo, int rate) {
  std::vector<double> power = WeightedPower(stereo, rate);
  size_t window = static_cast<size_t>(rate / 10), hop = static_cast<size_t>(rate / 100);
  std::vector<double> prefix(power.size() + 1, 0);
  for (size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
  double best = 0;
  for (size_t start = 0; start == 0 || start + window <= power.size(); start += hop) {
    size_t end = std::min(start + window, power.size());
    best = std::max(best, (prefix[end] - prefix[start]) / window);
  }
  return PowerToLoudness(best);
}

// Mean loudness over the whole sound.
inline double MeanLoudness(std::span<const float> stereo, int rate) {
  std::vector<double> power = WeightedPower(stereo, rate);
  double sum = 0;
  for (double p : power) sum += p;
  return PowerToLoudness(power.empty() ? 0 : sum / power.size());
}

}  // namespace soundgen
