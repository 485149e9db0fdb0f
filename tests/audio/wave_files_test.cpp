// The generated effects: each a 44.1 kHz 16-bit wave file, short, unclipped, as loud as the others,
// and starting and ending in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace kvz {
namespace {

struct Wave {
  std::uint16_t format = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
  std::vector<std::int16_t> samples;
};

std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

// Reads a RIFF WAVE file chunk by chunk; fails the test on anything malformed.
Wave ReadWave(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wave wave;
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    ADD_FAILURE() << path << " is no RIFF WAVE file";
    return wave;
  }
  EXPECT_EQ(Le(b, 4, 4) + 8, b.size()) << "RIFF size of " << path;
  bool have_data = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id(reinterpret_cast<const char*>(b.data() + at), 4);
    const std::size_t size = Le(b, at + 4, 4);
    const std::size_t body = at + 8;
    if (body + size > b.size()) {
      ADD_FAILURE() << path << ": chunk " << id << " runs past the end";
      break;
    }
    if (id == "fmt ") {
      wave.format = static_cast<std::uint16_t>(Le(b, body, 2));
      wave.channels = static_cast<std::uint16_t>(Le(b, body + 2, 2));
      wave.rate = Le(b, body + 4, 4);
      wave.bits = static_cast<std::uint16_t>(Le(b, body + 14, 2));
    } else if (id == "data") {
      have_data = true;
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        wave.samples.push_back(static_cast<std::int16_t>(Le(b, body + i, 2)));
      }
    }
    at = body + size + (size & 1);
  }
  EXPECT_TRUE(have_data) << path;
  return wave;
}

double Db(double level) { return 20 * std::log10(level); }

struct Effect {
  const char* file;
  double min_seconds;
  double max_seconds;
};

void PrintTo(const Effect& effect, std::ostream* out) { *out << effect.file; }

class EffectFile : public ::testing::TestWithParam<Effect> {};

TEST_P(EffectFile, IsAShortLevelledWaveWithoutClippingOrClicks) {
  const Effect effect = GetParam();
  const Wave wave = ReadWave(std::string(KVZ_SOUND_DIR) + "/" + effect.file);
  EXPECT_EQ(wave.format, 1) << "PCM";
  EXPECT_EQ(wave.rate, 44100U);
  EXPECT_EQ(wave.bits, 16);
  ASSERT_GE(wave.channels, 1);
  ASSERT_FALSE(wave.samples.empty());
  const double seconds = double(wave.samples.size()) / wave.channels / wave.rate;
  EXPECT_GE(seconds, effect.min_seconds);
  EXPECT_LE(seconds, effect.max_seconds);

  double sum = 0;
  int peak = 0;
  for (const std::int16_t s : wave.samples) {
    sum += double(s) * s;
    peak = std::max(peak, std::abs(int(s)));
  }
  const double rms = std::sqrt(sum / double(wave.samples.size())) / 32768.0;
  EXPECT_LT(peak, 32000) << "clipped or at full scale";
  // Every effect is levelled to the same loudness, -20 dBFS RMS.
  EXPECT_NEAR(Db(rms), -20.0, 1.0);
  // Both ends fade: the very first and last samples are near silence and the next few rise gently,
  // where a click would be a step to a loud sample.
  ASSERT_LT(std::abs(int(wave.samples.front())), 100);
  ASSERT_LT(std::abs(int(wave.samples.back())), 100);
  const std::size_t edge = 10 * std::size_t{wave.channels};
  for (std::size_t i = 0; i < edge; ++i) {
    EXPECT_LT(std::abs(int(wave.samples[i])), 2000) << "start, sample " << i;
    EXPECT_LT(std::abs(int(wave.samples[wave.samples.size() - 1 - i])), 2000) << "end, sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, EffectFile,
                         ::testing::Values(Effect{"touch.wav", 0.05, 0.3}, Effect{"delete.wav", 0.2, 1.0},
                                           Effect{"fall.wav", 0.1, 0.6}, Effect{"bomb.wav", 0.5, 1.5},
                                           Effect{"safe.wav", 0.1, 0.6}, Effect{"gameover.wav", 0.8, 2.0},
                                           Effect{"KavolenZ.wav", 1.6, 2.4}),
                         [](const ::testing::TestParamInfo<Effect>& param_info) {
                           std::string name = param_info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace kvz
