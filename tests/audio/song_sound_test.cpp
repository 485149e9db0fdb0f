// The songs as the game plays them (the game's player, soundfont and gain, one pass to the loop point):
// all at one loudness, so the effects can be set against it, none clipping, none in mono, and the ones
// written with soft and loud sections heard that way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_system.h"
#include "audio/fluidsynth_player.h"
#include "loudness.h"

namespace kvz {
namespace {

// Every song plays at -23 LUFS; the effects are levelled against that.
constexpr double kSongLufs = -23.0;

struct SongCase {
  const char* name;
  double min_range;  // loudness range (LU) the song's dynamics must reach at least
};

void PrintTo(const SongCase& song, std::ostream* out) { *out << song.name; }

const SongCase kSongs[] = {
    {"Country", 0}, {"EEurope", 0}, {"Hijinks", 0}, {"Illusion", 0}, {"Latin5", 3}, {"Mexico", 3}, {"BigBand", 0},
};

// One pass of the song, interleaved stereo, rendered in the blocks the mixer asks for.
std::vector<std::int16_t> RenderOnePass(const std::string& path) {
  FluidSynthPlayer player(AudioSystem::kSoundFont, AudioSystem::kSampleRate);
  std::vector<std::int16_t> pcm;
  if (!player.Open(path)) return pcm;
  bool ended = false;
  player.SetEndHandler([&ended] { ended = true; });
  player.Play();
  constexpr int kBlock = AudioSystem::kBufferFrames;
  while (!ended && pcm.size() < 2U * 300 * AudioSystem::kSampleRate) {
    const std::size_t at = pcm.size();
    pcm.resize(at + 2 * kBlock);
    player.Render(pcm.data() + at, kBlock);
  }
  return pcm;
}

class SongSound : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongSound, IsLevelledUnclippedAndStereo) {
  const std::vector<std::int16_t> pcm = RenderOnePass(std::string(KVZ_SOUND_DIR) + "/" + GetParam().name + ".mid");
  ASSERT_GT(pcm.size(), 2U * 60 * AudioSystem::kSampleRate) << "less than a minute of song";

  std::vector<float> samples(pcm.size());
  int peak = 0;
  double lr = 0, ll = 0, rr = 0;
  for (std::size_t i = 0; i < pcm.size(); i += 2) {
    const double l = pcm[i], r = pcm[i + 1];
    lr += l * r, ll += l * l, rr += r * r;
    peak = std::max({peak, std::abs(int(pcm[i])), std::abs(int(pcm[i + 1]))});
    samples[i] = float(l / 32768.0), samples[i + 1] = float(r / 32768.0);
  }
  // The synth saturates at full scale: a song must stay clear of it.
  EXPECT_LT(peak, 29000) << "peaks at " << 20 * std::log10(peak / 32768.0) << " dBFS";
  EXPECT_LT(lr / std::sqrt(ll * rr), 0.95) << "left and right are nearly the same: mono";

  const loudness::Signal signal{samples.data(), samples.size() / 2, 2, AudioSystem::kSampleRate};
  EXPECT_NEAR(loudness::Integrated(signal), kSongLufs, 1.0);
  EXPECT_GE(loudness::Range(signal), GetParam().min_range) << "soft and loud sections sound the same";
}

INSTANTIATE_TEST_SUITE_P(EverySong, SongSound, ::testing::ValuesIn(kSongs),
                         [](const ::testing::TestParamInfo<SongCase>& song) { return std::string(song.param.name); });

}  // namespace
}  // namespace kvz
