// The loudness meter against the reference signals of EBU Tech 3341 (which a BS.1770 meter must read
// to within 0.1 LU), and the behaviour the effect checks rely on.
#include "loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kvz {
namespace {

constexpr int kRate = 44100;

// Stereo sine tones, the same in both channels, given as (seconds, dBFS) pieces one after another.
std::vector<float> StereoTones(double freq, std::initializer_list<std::pair<double, double>> pieces) {
  std::vector<float> out;
  std::size_t n = 0;
  for (const auto& [seconds, dbfs] : pieces) {
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < frames; ++i, ++n) {
      const auto s = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * freq * double(n) / kRate));
      out.push_back(s);
      out.push_back(s);
    }
  }
  return out;
}

loudness::Signal Stereo(const std::vector<float>& samples) { return {samples.data(), samples.size() / 2, 2, kRate}; }

TEST(Loudness, ReadsTheReferenceTonesAndGatesTheQuietParts) {
  struct Case {
    const char* what;
    std::vector<float> samples;
    double lufs;
  };
  const Case cases[] = {
      {"1 kHz at -23 dBFS", StereoTones(1000, {{4, -23}}), -23.0},
      {"1 kHz at -33 dBFS", StereoTones(1000, {{4, -33}}), -33.0},
      // The relative gate drops the quiet ends.
      {"-36, -23, -36 dBFS", StereoTones(1000, {{3, -36}, {20, -23}, {3, -36}}), -23.0},
      // The absolute gate drops what lies under -70 LUFS.
      {"-72, -36, -23, -36, -72 dBFS", StereoTones(1000, {{3, -72}, {3, -36}, {20, -23}, {3, -36}, {3, -72}}), -23.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(loudness::Integrated(Stereo(c.samples)), c.lufs, 0.1) << c.what;
}

TEST(Loudness, WeighsLowTonesDownAndHighTonesUp) {
  const auto low = StereoTones(40, {{5, -23}}), high = StereoTones(4000, {{5, -23}});
  EXPECT_LT(loudness::Integrated(Stereo(low)), -24.0);
  EXPECT_GT(loudness::Integrated(Stereo(high)), -23.0);
}

TEST(Loudness, MomentaryCountsAShortSoundOverItsWindowAndAMonoEffectOnBothSpeakers) {
  // 100 ms of tone is a quarter of the 400 ms window: 6 dB under the same tone held.
  const std::vector<float> held = StereoTones(1000, {{2, -23}}), short_tone = StereoTones(1000, {{0.1, -23}});
  EXPECT_NEAR(loudness::MaxMomentary(Stereo(held)), -23.0, 0.1);
  EXPECT_NEAR(loudness::MaxMomentary(Stereo(short_tone)), -29.0, 0.2);
  // Too short for a single gated block.
  EXPECT_EQ(loudness::Integrated(Stereo(short_tone)), loudness::kSilent);

  std::vector<float> mono;
  for (std::size_t i = 0; i < held.size(); i += 2) mono.push_back(held[i]);
  EXPECT_NEAR(loudness::MaxMomentary({mono.data(), mono.size(), 1, kRate, true}), -23.0, 0.1);
  EXPECT_NEAR(loudness::MaxMomentary({mono.data(), mono.size(), 1, kRate, false}), -26.0, 0.1);
}

}  // namespace
}  // namespace kvz
