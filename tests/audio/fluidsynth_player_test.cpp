// The fluidsynth player driven by hand: rendering advances the song, so a test plays it to its end
// in milliseconds.
#include "audio/fluidsynth_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/audio_system.h"

namespace kvz {
namespace {

constexpr int kBlock = 1024;
// The test song lasts about 3 s; no render loop may run longer than this many seconds of audio.
constexpr int kMaxSeconds = 30;

struct Rendered {
  int blocks = 0;
  double rms = 0;  // of the whole rendering, full scale = 1
};

class FluidSynthPlayerTest : public ::testing::Test {
 protected:
  FluidSynthPlayerTest() {
    player_.SetEndHandler([this] { ++ends_; });
  }

  // Renders until the end handler has run `until_ends` times in all, or a limit of audio.
  Rendered RenderUntilEnds(int until_ends) {
    Rendered result;
    double sum = 0;
    std::vector<std::int16_t> buffer(2 * kBlock);
    while (ends_ < until_ends && result.blocks < kMaxSeconds * AudioSystem::kSampleRate / kBlock) {
      player_.Render(buffer.data(), kBlock);
      for (const std::int16_t s : buffer) sum += double(s) * s;
      ++result.blocks;
    }
    result.rms = std::sqrt(sum / (double(result.blocks) * 2 * kBlock)) / 32768.0;
    return result;
  }

  double Seconds(const Rendered& r) const { return double(r.blocks) * kBlock / AudioSystem::kSampleRate; }

  FluidSynthPlayer player_{AudioSystem::kSoundFont, AudioSystem::kSampleRate};
  int ends_ = 0;
};

TEST_F(FluidSynthPlayerTest, ASongPlaysAudiblyToItsEndSaysSoOnceAndGoesOnFromItsStart) {
  ASSERT_TRUE(player_.Open(KVZ_TEST_SONG));
  player_.Play();
  const Rendered first = RenderUntilEnds(1);
  ASSERT_EQ(ends_, 1);
  // Eight beats at 240 a minute, then two bars more: about 3 s, not the seconds of a ringing tail.
  EXPECT_NEAR(Seconds(first), 3.0, 0.3);
  // One piano voice at the synth's default gain: quiet, but far above the silence of nothing playing.
  EXPECT_GT(first.rms, 0.003) << "the song is heard";
  EXPECT_GT(player_.Length(), 0);
  // Already back at the start, playing on: the next end comes one whole song later, reported once.
  EXPECT_LT(player_.Position(), player_.Length() / 10);
  const Rendered second = RenderUntilEnds(2);
  ASSERT_EQ(ends_, 2);
  EXPECT_NEAR(second.blocks, first.blocks, 1);
  EXPECT_GT(second.rms, 0.003);
}

TEST_F(FluidSynthPlayerTest, ASeekToTheStartPlaysTheWholeSongAgain) {
  ASSERT_TRUE(player_.Open(KVZ_TEST_SONG));
  player_.Play();
  const Rendered first = RenderUntilEnds(1);
  std::vector<std::int16_t> buffer(2 * kBlock);
  for (int i = 0; i < AudioSystem::kSampleRate / kBlock; ++i) player_.Render(buffer.data(), kBlock);
  player_.Seek(player_.Start());
  EXPECT_EQ(player_.Position(), player_.Start());
  player_.Play();
  const Rendered again = RenderUntilEnds(2);
  ASSERT_EQ(ends_, 2);
  EXPECT_NEAR(again.blocks, first.blocks, 2);
  EXPECT_GT(again.rms, 0.003);
}

TEST_F(FluidSynthPlayerTest, APausedSongIsSilentAndHoldsItsPosition) {
  ASSERT_TRUE(player_.Open(KVZ_TEST_SONG));
  player_.Play();
  std::vector<std::int16_t> buffer(2 * kBlock);
  for (int i = 0; i < 40; ++i) player_.Render(buffer.data(), kBlock);
  player_.Pause();
  const std::int32_t held = player_.Position();
  EXPECT_GT(held, 0);
  for (int i = 0; i < 40; ++i) player_.Render(buffer.data(), kBlock);
  EXPECT_EQ(player_.Position(), held);
  for (const std::int16_t s : buffer) ASSERT_EQ(s, 0);
  player_.Play();
  player_.Render(buffer.data(), kBlock);
  EXPECT_GT(player_.Position(), held);
}

TEST_F(FluidSynthPlayerTest, WhatCannotOpenLeavesNothingOpenAndEveryCommandHarmless) {
  EXPECT_FALSE(player_.Open("/nonexistent/Country.mid"));
  EXPECT_FALSE(player_.Open(KVZ_SOUND_DIR "/touch.wav")) << "a file that is no MIDI song";
  player_.Play();
  player_.Pause();
  player_.Seek(0);
  player_.Close();
  player_.Close();
  EXPECT_EQ(player_.Position(), 0);
  EXPECT_EQ(player_.Length(), 0);
  std::vector<std::int16_t> buffer(2 * kBlock, 1);
  player_.Render(buffer.data(), kBlock);
  for (const std::int16_t s : buffer) ASSERT_EQ(s, 0);
  EXPECT_EQ(ends_, 0);
}

TEST(FluidSynthPlayerWithoutSoundFont, PlaysNoMusic) {
  FluidSynthPlayer player("/nonexistent/none.sf2", AudioSystem::kSampleRate);
  EXPECT_FALSE(player.Prepare());
  EXPECT_FALSE(player.Open(KVZ_TEST_SONG));
}

}  // namespace
}  // namespace kvz
