// Loudness after ITU-R BS.1770-4.
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvz::loudness {

namespace {

// Transposed direct form II: the two state values carry the filter's memory from one sample to the
// next, so a fresh instance is needed for each channel and each pass, as KWeighted makes.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0, z2 = 0;
  double Step(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The two stages of the K-weighting, designed for any rate from the analogue prototypes (the
// constants are those that reproduce the 48 kHz coefficients of the recommendation).
Biquad HeadShelf(int rate) {
  // The shelf's bass gain is found from its treble gain vh raised to this power, which sets where
  // the shelf's slope sits.
  const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double vh = std::pow(10.0, gain_db / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad LowCut(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  // The numerator is left unscaled, so the high-pass passes high frequencies at unit gain, with a
  // double zero at DC.
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double Lufs(double mean_square) { return mean_square > 0 ? -0.691 + 10.0 * std::log10(mean_square) : kSilent; }

// The K-weighted power of every frame, summed over the channels (each front channel weighs 1).
std::vector<double> FramePower(const Signal& s) {
  std::vector<double> power(s.frames, 0.0);
  for (int c = 0; c < s.channels; ++c) {
    const std::vector<double> k = KWeighted(s, c);
    for (std::size_t i = 0; i < s.frames; ++i) power[i] += k[i] * k[i];
  }
  // A mono effect played on both speakers doubles its power, which reads 10 log10(2), about 3 LU,
  // louder.
  if (s.dual_mono) {
    for (double& p : power) p *= 2.0;
  }
  return power;
}

// Mean power of windows `window` frames long starting every `hop` frames from `first` (which may be
// negative: frames outside the signal are silence).
std::vector<double> WindowMeans(const std::vector<double>& power, long first, long window, long hop) {
  // Prefix sums make each window's mean cost two lookups, however long the window or short the
  // hop.
  std::vector<double> prefix(power.size() + 1, 0.0);
  for (std::size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
  const long n = static_cast<long>(power.size());
  std::vector<double> means;
  // For first = 0 the windows lie wholly inside the signal, and a signal shorter than one window
  // yields none. For first = -window they run from wholly before the signal to wholly after it:
  // with n = 100, window = 40 and hop = 10, starts go from -40 to 100.
  for (long start = first; start + window <= n - first; start += hop) {
    // Clamping the ends drops the frames outside the signal, but the sum is still divided by the
    // full window, so those frames count as silence.
    const long lo = std::clamp(start, 0L, n), hi = std::clamp(start + window, 0L, n);
    means.push_back((prefix[static_cast<std::size_t>(hi)] - prefix[static_cast<std::size_t>(lo)]) /
                    static_cast<double>(window));
  }
  return means;
}

}  // namespace

std::vector<double> KWeighted(const Signal& s, int channel) {
  Biquad shelf = HeadShelf(s.rate), cut = LowCut(s.rate);
  std::vector<double> out(s.frames);
  for (std::size_t i = 0; i < s.frames; ++i) {
    out[i] =
        cut.Step(shelf.Step(s.samples[i * static_cast<std::size_t>(s.channels) + static_cast<std::size_t>(channel)]));
  }
  return out;
}

double Integrated(const Signal& signal) {
  const long block = std::lround(0.4 * signal.rate), hop = std::lround(0.1 * signal.rate);
  const std::vector<double> blocks = WindowMeans(FramePower(signal), 0, block, hop);
  // This returns 0 when no block passes the gate, which the caller maps to kSilent.
  const auto gated_mean = [&](double gate) {
    double sum = 0;
    int count = 0;
    for (const double b : blocks) {
      if (Lufs(b) > gate) {
        sum += b;
        ++count;
      }
    }
    return count > 0 ? sum / count : 0.0;
  };
  const double ungated = gated_mean(-70.0);
  if (ungated <= 0) return kSilent;
  // The relative gate is 10 LU under the ungated level and never below the absolute one. For
  // example, an ungated -20 LUFS gates at -30.
  return Lufs(gated_mean(std::max(-70.0, Lufs(ungated) - 10.0)));
}

double MaxMomentary(const Signal& signal) {
  const long window = std::lround(0.4 * signal.rate), hop = std::lround(0.01 * signal.rate);
  const std::vector<double> windows = WindowMeans(FramePower(signal), -window, window, hop);
  // Starting at zero makes an all-silent signal read kSilent through Lufs.
  double loudest = 0;
  for (const double w : windows) loudest = std::max(loudest, w);
  return Lufs(loudest);
}

double Range(const Signal& signal) {
  const long window = std::lround(3.0 * signal.rate), hop = std::lround(1.0 * signal.rate);
  std::vector<double> levels;
  for (const double w : WindowMeans(FramePower(signal), 0, window, hop)) {
    if (Lufs(w) > -70.0) levels.push_back(w);
  }
  // When levels are not empty, kept holds at least the loudest window, since it can be no quieter
  // than the mean. This keeps at() in range.
  if (levels.empty()) return 0.0;
  double mean = 0;
  for (const double w : levels) mean += w;
  mean /= double(levels.size());
  std::vector<double> kept;
  for (const double w : levels) {
    if (Lufs(w) > Lufs(mean) - 20.0) kept.push_back(Lufs(w));
  }
  std::sort(kept.begin(), kept.end());
  const auto at = [&](double fraction) {
    // Percentiles are taken by rounding the index. With 21 values, 0.95 picks index 19 and 0.10
    // picks index 2.
    return kept[std::min(kept.size() - 1, static_cast<std::size_t>(std::lround(fraction * double(kept.size() - 1))))];
  };
  return at(0.95) - at(0.10);
}

}  // namespace kvz::loudness
