// The songs as the game streams them (rendered through the game's player, soundfont and gain; a whole
// pass of the loop): all at one loudness, so the effects can be set against it, none clipping, none in mono, and the
// ones written with soft and loud sections heard that way. The voices are counted where the songs are
// rendered live (rendered_song_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_system.h"
#include "audio/streamed_song.h"
#include "loudness.h"
#include "media_names.h"
#include "one_case_each.h"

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

// One whole pass of the song as the game streams it, its loop (the sound rendered at build time
// through the game's player), decoded in the blocks the mixer asks for.
std::vector<std::int16_t> StreamOnePass(const std::string& path) {
  StreamedSong song;
  std::vector<std::int16_t> pcm;
  if (!song.Open(path)) return pcm;
  const auto first = static_cast<std::size_t>(song.loop_start());
  const auto pass = static_cast<std::size_t>(song.loop_length());
  pcm.resize(2 * (first + pass));
  song.Play();
  for (std::size_t at = 0; at < pcm.size() / 2; at += AudioSystem::kBufferFrames) {
    const auto count = static_cast<int>(std::min<std::size_t>(AudioSystem::kBufferFrames, pcm.size() / 2 - at));
    song.Render(pcm.data() + 2 * at, count);
  }
  pcm.erase(pcm.begin(), pcm.begin() + 2 * static_cast<std::ptrdiff_t>(first));
  return pcm;
}

class SongSound : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongSound, IsLevelledUnclippedAndStereo) {
  const std::vector<std::int16_t> pcm = StreamOnePass(std::string(KVZ_SOUND_DIR) + "/" + GetParam().name + ".ogg");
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

TEST(SongSounds, EverySongTheGameCanPickHasItsCase) {
  EXPECT_TRUE(OneRowForEachName(kSongs, media::kSongs, [](const SongCase& song) { return song.name; }));
}

INSTANTIATE_TEST_SUITE_P(EverySong, SongSound, ::testing::ValuesIn(kSongs),
                         [](const ::testing::TestParamInfo<SongCase>& song) { return std::string(song.param.name); });

}  // namespace
}  // namespace kvz
