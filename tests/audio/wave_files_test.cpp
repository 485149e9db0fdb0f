// The generated effects: each a 44.1 kHz 16-bit wave file, short, unclipped, at its loudness against
// the songs, with its character in its own band, nothing below what speakers play, and starting and
// ending in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "loudness.h"
#include "media_names.h"
#include "one_case_each.h"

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

std::vector<float> Floats(const Wave& wave) {
  std::vector<float> out;
  out.reserve(wave.samples.size());
  for (const std::int16_t s : wave.samples) out.push_back(float(s) / 32768.0F);
  return out;
}

// Cookbook second-order filters, run in place, for looking at one part of the spectrum.
void RunFilter(std::vector<double>& x, char kind, double freq, double q, double rate) {
  const double w = 2 * std::numbers::pi * freq / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  const double a0 = 1 + alpha;
  double b0 = 0, b1 = 0, b2 = 0;
  if (kind == 'l') b0 = b2 = (1 - c) / 2 / a0, b1 = (1 - c) / a0;
  if (kind == 'h') b0 = b2 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0;
  if (kind == 'b') b0 = alpha / a0, b2 = -alpha / a0;
  const double a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  double z1 = 0, z2 = 0;
  for (double& v : x) {
    const double y = b0 * v + z1;
    z1 = b1 * v - a1 * y + z2;
    z2 = b2 * v - a2 * y;
    v = y;
  }
}

double Energy(const std::vector<double>& x) {
  double sum = 0;
  for (const double v : x) sum += v * v;
  return sum;
}

// The energy between `low` and `high` Hz (fourth-order edges) against the whole, in dB.
double BandShareDb(const std::vector<double>& x, double low, double high, double rate) {
  std::vector<double> band = x;
  for (const double q : {0.5412, 1.3066}) {
    if (low > 0) RunFilter(band, 'h', low, q, rate);
    if (high > 0) RunFilter(band, 'l', high, q, rate);
  }
  return 10 * std::log10(Energy(band) / Energy(x));
}

// How long the sound is heard: to the end of the last 10 ms stretch within 40 dB of the loudest.
double AudibleSeconds(const std::vector<double>& x, double rate) {
  const std::size_t window = std::size_t(rate / 100);
  std::vector<double> levels;
  for (std::size_t at = 0; at + window <= x.size(); at += window) {
    levels.push_back(Energy(std::vector<double>(x.begin() + long(at), x.begin() + long(at + window))));
  }
  const double loudest = *std::max_element(levels.begin(), levels.end());
  std::size_t last = 0;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (levels[i] >= loudest * 1e-4) last = i;
  return double(last + 1) * double(window) / rate;
}

struct Effect {
  const char* file;
  double lufs;         // the loudest 400 ms as heard on both speakers, within 1 LU
  double min_audible;  // seconds heard, to 40 dB under the loudest moment
  double max_audible;
  // Where the sound's character lies: a band that must hold at least `share_db` of its energy.
  double band_low, band_high, share_db;
};

void PrintTo(const Effect& effect, std::ostream* out) { *out << effect.file; }

// Levels are set against the songs (-23 LUFS): the frequent sounds 2-4 LU over them, the rare big
// ones 5-6 LU over, the title no louder than the loudest effect.
const Effect kEffects[] = {
    // The one low knock: its body at 350-500 Hz, and a click at 2-4 kHz.
    {"touch.wav", -22.5, 0.06, 0.16, 350, 500, -3},
    // A bright tick and a sweep that falls from 1.5 kHz to 520 Hz.
    {"fall.wav", -19, 0.25, 0.4, 500, 3000, -1},
    // The chime's ring lasts about half a second; nothing harsh above 5 kHz.
    {"delete.wav", -19, 0.45, 0.7, 1000, 5000, -1},
    // The bomb's body at 100-300 Hz carries it on small speakers.
    {"bomb.wav", -18, 0.6, 1.1, 90, 330, -6},
    {"safe.wav", -19, 0.25, 0.45, 900, 4000, -1},
    // A phrase of five notes, the last held.
    {"gameover.wav", -18, 1.3, 1.75, 250, 2500, -1},
    {"KavolenZ.wav", -18, 1.4, 1.9, 500, 3500, -1},
};

class EffectFile : public ::testing::TestWithParam<Effect> {};

TEST_P(EffectFile, IsAShortLevelledWaveWithoutClippingOrClicks) {
  const Effect effect = GetParam();
  const Wave wave = ReadWave(std::string(KVZ_SOUND_DIR) + "/" + effect.file);
  EXPECT_EQ(wave.format, 1) << "PCM";
  EXPECT_EQ(wave.rate, 44100U);
  EXPECT_EQ(wave.bits, 16);
  ASSERT_EQ(wave.channels, 1);
  ASSERT_GT(wave.samples.size(), 4410U);
  const double rate = wave.rate;

  int peak = 0;
  double sum = 0;
  for (const std::int16_t s : wave.samples) {
    peak = std::max(peak, std::abs(int(s)));
    sum += s;
  }
  EXPECT_LT(Db(peak / 32768.0), -5.0) << "would clip over a loud bar of a song";
  EXPECT_LT(std::abs(sum / double(wave.samples.size())), 3.0) << "an offset from zero";

  const std::vector<float> floats = Floats(wave);
  const loudness::Signal signal{floats.data(), floats.size(), 1, int(wave.rate), true};
  EXPECT_NEAR(loudness::MaxMomentary(signal), effect.lufs, 1.0);

  const std::vector<double> x(floats.begin(), floats.end());
  EXPECT_LT(BandShareDb(x, 0, 30, rate), -30.0) << "energy below 30 Hz, which no speaker plays";
  // Laptop speakers play little below 250 Hz: the effect must still come through nearly as loud.
  std::vector<double> small = x;
  for (const double q : {0.5412, 1.3066}) RunFilter(small, 'h', 250, q, rate);
  const std::vector<float> small_floats(small.begin(), small.end());
  EXPECT_GT(loudness::MaxMomentary({small_floats.data(), small_floats.size(), 1, int(wave.rate), true}),
            effect.lufs - 4.0)
      << "too quiet on small speakers";
  EXPECT_GT(BandShareDb(x, effect.band_low, effect.band_high, rate), effect.share_db)
      << "too little between " << effect.band_low << " and " << effect.band_high << " Hz";
  const double audible = AudibleSeconds(x, rate);
  EXPECT_GE(audible, effect.min_audible);
  EXPECT_LE(audible, effect.max_audible);

  // Both ends fade: the very first and last samples are near silence and the next few rise gently,
  // where a click would be a step to a loud sample.
  ASSERT_LT(std::abs(int(wave.samples.front())), 100);
  ASSERT_LT(std::abs(int(wave.samples.back())), 100);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_LT(std::abs(int(wave.samples[i])), 2000) << "start, sample " << i;
    EXPECT_LT(std::abs(int(wave.samples[wave.samples.size() - 1 - i])), 2000) << "end, sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, EffectFile, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<Effect>& param_info) {
                           std::string name = param_info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(EffectFiles, EverySoundMadeHasItsCase) {
  EXPECT_TRUE(OneRowForEachName(kEffects, media::kSounds, [](const Effect& effect) {
    const std::string_view file = effect.file;
    return file.substr(0, file.find('.'));
  }));
}

double LoudnessOf(const char* file) {
  const std::vector<float> floats = Floats(ReadWave(std::string(KVZ_SOUND_DIR) + "/" + file));
  return loudness::MaxMomentary({floats.data(), floats.size(), 1, 44100, true});
}

TEST(EffectFiles, TheTitleFanfareIsNoLouderThanTheLoudestEffect) {
  double loudest = loudness::kSilent;
  for (const Effect& effect : kEffects) {
    if (std::string(effect.file) != "KavolenZ.wav") loudest = std::max(loudest, LoudnessOf(effect.file));
  }
  EXPECT_LE(LoudnessOf("KavolenZ.wav"), loudest + 0.1);
}

// A chain step plays touch, del, fall (and a danger drop safe) one after another, each cutting the
// last: the touch must be the only one of them in the low middle, or they sound alike.
TEST(EffectFiles, OnlyTheTouchOfTheEverydaySoundsSitsInTheLowMiddle) {
  for (const char* file : {"touch.wav", "delete.wav", "fall.wav", "safe.wav"}) {
    const Wave wave = ReadWave(std::string(KVZ_SOUND_DIR) + "/" + file);
    const std::vector<double> x(wave.samples.begin(), wave.samples.end());
    const double low_middle = BandShareDb(x, 300, 550, 44100);
    if (std::string(file) == "touch.wav") {
      EXPECT_GT(low_middle, -3.0) << file;
    } else {
      EXPECT_LT(low_middle, -10.0) << file;
    }
  }
}

}  // namespace
}  // namespace kvz
