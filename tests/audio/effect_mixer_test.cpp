// The effects' mixer, one buffer at a time by hand: the sum over the music saturates, a channel that stops
// says so once, an expiry stops it, and a cut effect fades to silence on a copy of its wave.
#include "audio/effect_mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sdl_effects.h"
#include "temp_dir.h"

namespace kvz {
namespace {

constexpr int kRate = 44100;

// A WAV file's bytes: 16-bit samples, interleaved.
std::string WaveBytes(const std::vector<std::int16_t>& samples, int channels, int rate) {
  std::string out;
  const auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  out += "RIFF";
  put(36 + data, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * channels * 2), 4);
  put(static_cast<std::uint32_t>(channels * 2), 2);
  put(16, 2);
  out += "data";
  put(data, 4);
  for (const std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return out;
}

// Stereo frames all of one value.
std::vector<std::int16_t> Constant(std::int16_t value, int frames) {
  return std::vector<std::int16_t>(2 * static_cast<std::size_t>(frames), value);
}

std::unique_ptr<DecodedWave> Decoded(const std::vector<std::int16_t>& samples, int channels = 2) {
  return DecodedWave::Decode(WaveBytes(samples, channels, kRate), kRate);
}

// Mixes `frames` and returns the samples.
std::vector<std::int16_t> MixFrames(EffectMixer& mixer, int frames, Uint32 now = 1) {
  std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
  mixer.Mix(reinterpret_cast<Uint8*>(out.data()), frames * 4, now);
  return out;
}

// The mixer's finished hook carries no user data.
std::array<int, EffectMixer::kChannels> g_finished{};
void CountFinished(int channel) { ++g_finished[static_cast<std::size_t>(channel)]; }

class MixerByHand : public ::testing::Test {
 protected:
  void SetUp() override {
    g_finished = {};
    mixer_.SetFinished(CountFinished);
  }
  EffectMixer mixer_;
};

// The music writes each sample's first value; a channel adds the second.
std::int16_t g_music_value = 0;
void ConstantMusic(void*, Uint8* stream, int bytes) {
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  for (int i = 0; i < bytes / 2; ++i) samples[i] = g_music_value;
}

TEST_F(MixerByHand, AChannelAddsToTheMusicAndTheSumSaturatesAtTheEdges) {
  struct Case {
    std::int16_t music, effect, heard;
  };
  const Case cases[] = {
      {100, -200, -100}, {30000, 10000, 32767}, {-30000, -10000, -32768},
      {32767, 1, 32767}, {-32768, -1, -32768},  {-32768, 32767, -1},
      {0, 0, 0},         {16384, 16383, 32767}, {-16384, -16384, -32768},
  };
  mixer_.SetMusic(ConstantMusic, nullptr);
  for (const Case& c : cases) {
    g_music_value = c.music;
    const auto wave = Decoded(Constant(c.effect, 64));
    ASSERT_NE(wave, nullptr);
    mixer_.Play(0, *wave);
    const std::vector<std::int16_t> out = MixFrames(mixer_, 64);
    for (const std::int16_t s : out) ASSERT_EQ(s, c.heard) << c.music << " + " << c.effect;
  }
}

TEST_F(MixerByHand, WithNothingPlayingABufferIsTheMusicOrSilence) {
  EXPECT_EQ(MixFrames(mixer_, 32), Constant(0, 32));
  g_music_value = -7;
  mixer_.SetMusic(ConstantMusic, nullptr);
  EXPECT_EQ(MixFrames(mixer_, 32), Constant(-7, 32));
}

TEST_F(MixerByHand, AWaveEndingInsideABufferPlaysToItsLastFrameThenSilenceAndReportsOnce) {
  const auto wave = Decoded(Constant(1000, 100));
  mixer_.Play(1, *wave);
  std::vector<std::int16_t> heard = MixFrames(mixer_, 64);
  EXPECT_TRUE(mixer_.Playing(1));
  EXPECT_EQ(g_finished[1], 0);
  const std::vector<std::int16_t> rest = MixFrames(mixer_, 64);
  heard.insert(heard.end(), rest.begin(), rest.end());
  std::vector<std::int16_t> expected = Constant(1000, 100);
  expected.resize(2 * 128, 0);
  EXPECT_EQ(heard, expected);
  EXPECT_FALSE(mixer_.Playing(1));
  // An expiry set while it played, due after its end, says nothing more; nor does a halt of a silent channel.
  mixer_.Play(1, *wave);
  mixer_.ExpireAt(1, 10);
  MixFrames(mixer_, 128, 5);
  MixFrames(mixer_, 128, 20);
  mixer_.Halt(1);
  EXPECT_EQ(g_finished[1], 2) << "once for each play";
  EXPECT_EQ(g_finished[0] + g_finished[2], 0);
}

TEST_F(MixerByHand, HaltingOrReplacingAPlayingChannelReportsItAtOnce) {
  const auto wave = Decoded(Constant(1000, 1000));
  mixer_.Play(2, *wave);
  mixer_.Play(2, *wave);
  EXPECT_EQ(g_finished[2], 1) << "replaced";
  mixer_.Halt(2);
  EXPECT_EQ(g_finished[2], 2) << "halted";
  EXPECT_FALSE(mixer_.Playing(2));
  EXPECT_EQ(MixFrames(mixer_, 16), Constant(0, 16));
  mixer_.Halt(2);
  EXPECT_EQ(g_finished[2], 2) << "a silent channel halted again";
}

TEST_F(MixerByHand, AnExpiredChannelStopsInTheFirstBufferPastItsTime) {
  const auto wave = Decoded(Constant(1000, 10000));
  mixer_.Play(0, *wave);
  mixer_.ExpireAt(0, 1000);
  EXPECT_EQ(MixFrames(mixer_, 16, 999), Constant(1000, 16));
  EXPECT_EQ(MixFrames(mixer_, 16, 1000), Constant(1000, 16)) << "due, not yet past";
  EXPECT_TRUE(mixer_.Playing(0));
  EXPECT_EQ(MixFrames(mixer_, 16, 1001), Constant(0, 16));
  EXPECT_FALSE(mixer_.Playing(0));
  EXPECT_EQ(g_finished[0], 1);
  MixFrames(mixer_, 16, 2000);
  EXPECT_EQ(g_finished[0], 1);
}

TEST(DecodedWaveTest, AMonoWaveIsHeardOnBothSidesAndWhatIsNoWaveDoesNotDecode) {
  const std::vector<std::int16_t> mono = {0, 1000, -1000, 32767, -32768, 5};
  const auto wave = Decoded(mono, 1);
  ASSERT_NE(wave, nullptr);
  ASSERT_EQ(wave->size(), mono.size() * 4);
  const auto* samples = reinterpret_cast<const std::int16_t*>(wave->samples());
  // SDL converts through floating point, which may take the lowest bit.
  for (std::size_t i = 0; i < mono.size(); ++i) {
    EXPECT_NEAR(samples[2 * i], mono[i], 1) << i;
    EXPECT_EQ(samples[2 * i + 1], samples[2 * i]) << i;
  }
  EXPECT_EQ(DecodedWave::Decode("", kRate), nullptr);
  EXPECT_EQ(DecodedWave::Decode("RIFF not a wave at all", kRate), nullptr);
  std::string cut = WaveBytes(Constant(1, 10), 2, kRate);
  cut.resize(30);
  EXPECT_EQ(DecodedWave::Decode(cut, kRate), nullptr);
}

// The effects on a device of SDL's dummy driver held off by its lock, so the test mixes each buffer itself
// (SDL's lock may be taken again by the thread holding it).
class EffectsByHand : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    ASSERT_TRUE(device_.Open(kRate, 1024));
    dir_.Write("loud.wav", WaveBytes(Constant(20000, 4000), 2, kRate));
    sound_.Resume();
  }
  void TearDown() override {
    sound_.Shutdown();
    device_.Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  MixerDevice device_;
  const kvz::testing::TempDir dir_;
  SdlEffects sound_{"", device_};
};

TEST_F(EffectsByHand, ACutSoundFadesToSilenceWithin220FramesOnACopyOfItsWave) {
  const MixerDevice::Lock lock(device_);
  EffectMixer& mixer = device_.mixer();
  sound_.PlayWaveAsync(dir_.File("loud.wav"));
  ASSERT_TRUE(sound_.Playing());
  EXPECT_EQ(MixFrames(mixer, 100), Constant(20000, 100));
  sound_.FadeOutAll();
  EXPECT_FALSE(sound_.Playing());
  EXPECT_TRUE(sound_.Fading());
  const std::vector<std::int16_t> fade = MixFrames(mixer, 300);
  EXPECT_EQ(fade[0], 20000) << "the fade starts at full loudness";
  EXPECT_GT(fade[2 * 110], 5000) << "and is half way at half time";
  EXPECT_LT(fade[2 * 110], 15000);
  for (std::size_t i = 2; i < fade.size(); ++i) ASSERT_LE(fade[i], fade[i - 2]) << "frame " << i / 2;
  for (std::size_t i = 2 * 220; i < fade.size(); ++i) ASSERT_EQ(fade[i], 0) << "frame " << i / 2;
  EXPECT_FALSE(sound_.Fading());
  // The wave itself is untouched: played again, it sounds at full loudness through the stretch that was
  // faded, beside the silent fade.
  sound_.PlayWaveAsync(dir_.File("loud.wav"));
  EXPECT_EQ(MixFrames(mixer, 500), Constant(20000, 500));
}

}  // namespace
}  // namespace kvz
