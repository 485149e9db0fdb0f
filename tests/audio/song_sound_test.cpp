// The songs as the game plays them (the game's player, soundfont and gain, one pass to the loop point):
// all at one loudness, so the effects can be set against it, none clipping, none in mono, and the ones
// written with soft and loud sections heard that way; and none so full that the player runs short of voices.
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

struct Pass {
  std::vector<std::int16_t> pcm;  // interleaved stereo
  int most_voices = 0;            // sounding at once after any block
};

// One pass of the song, rendered in the blocks the mixer asks for.
Pass RenderOnePass(const std::string& path) {
  FluidSynthPlayer player(AudioSystem::kSoundFont, AudioSystem::kSampleRate);
  Pass pass;
  if (!player.Open(path)) return pass;
  bool ended = false;
  player.SetEndHandler([&ended] { ended = true; });
  player.Play();
  constexpr int kBlock = AudioSystem::kBufferFrames;
  while (!ended && pass.pcm.size() < 2U * 300 * AudioSystem::kSampleRate) {
    const std::size_t at = pass.pcm.size();
    pass.pcm.resize(at + 2 * kBlock);
    player.Render(pass.pcm.data() + at, kBlock);
    pass.most_voices = std::max(pass.most_voices, player.VoicesSounding());
  }
  return pass;
}

class SongSound : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongSound, IsLevelledUnclippedStereoAndNeverShortOfVoices) {
  const Pass pass = RenderOnePass(std::string(KVZ_SOUND_DIR) + "/" + GetParam().name + ".mid");
  const std::vector<std::int16_t>& pcm = pass.pcm;
  ASSERT_GT(pcm.size(), 2U * 60 * AudioSystem::kSampleRate) << "less than a minute of song";
  // Half the player's voices at most, so the tails ringing into bar 1 as it loops never steal one.
  EXPECT_LE(pass.most_voices, FluidSynthPlayer::kPolyphony / 2);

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
