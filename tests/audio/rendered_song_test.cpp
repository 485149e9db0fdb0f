// The songs as the game streams them, against the live player they were rendered from: the same first
// pass, a loop of the live pass's length starting where the live second pass starts, a seam that steps no
// further than the music does, the difference left by the lossy encoding small and of no loudness, and
// no song so full that the live player runs short of voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_system.h"
#include "audio/fluidsynth_player.h"
#include "audio/streamed_song.h"
#include "loudness.h"

namespace kvz {
namespace {

constexpr int kRate = AudioSystem::kSampleRate;

struct Live {
  std::vector<std::int16_t> pcm;  // three passes, interleaved stereo
  std::vector<std::size_t> ends;  // the frame at which each pass after the first starts
  int most_voices = 0;            // sounding at once after any block
};

// Three passes of the song through the game's player, pulled as the mixer does, a device buffer at a time;
// the ends are found to the player's own 64-frame block by pulling those blocks one by one.
Live RenderLive(const std::string& midi) {
  Live live;
  FluidSynthPlayer player(AudioSystem::kSoundFont, kRate);
  if (!player.Open(midi)) return live;
  std::size_t frames = 0;
  constexpr int kBlock = 64;
  player.SetEndHandler([&] { live.ends.push_back(frames + kBlock); });
  player.Play();
  while (live.ends.size() < 3 && frames < 3U * 600 * kRate) {
    live.pcm.resize(2 * (frames + kBlock));
    player.Render(live.pcm.data() + 2 * frames, kBlock);
    live.most_voices = std::max(live.most_voices, player.VoicesSounding());
    frames += kBlock;
  }
  if (live.ends.size() == 3) live.pcm.resize(2 * live.ends[2]);
  return live;
}

std::vector<std::int16_t> Stream(StreamedSong& song, std::size_t frames, int* ends) {
  std::vector<std::int16_t> pcm(2 * frames);
  song.SetEndHandler([ends] { ++*ends; });
  song.Play();
  for (std::size_t at = 0; at < frames; at += AudioSystem::kBufferFrames) {
    const auto count = static_cast<int>(std::min<std::size_t>(AudioSystem::kBufferFrames, frames - at));
    song.Render(pcm.data() + 2 * at, count);
  }
  return pcm;
}

// The energy of the difference against that of the live signal, in dB, over frames [from, to).
double DifferenceDb(const std::vector<std::int16_t>& live, const std::vector<std::int16_t>& streamed, std::size_t from,
                    std::size_t to) {
  double signal = 0, difference = 0;
  for (std::size_t i = 2 * from; i < 2 * to; ++i) {
    signal += double(live[i]) * live[i];
    difference += (double(streamed[i]) - live[i]) * (double(streamed[i]) - live[i]);
  }
  return 10 * std::log10(std::max(difference, 1.0) / std::max(signal, 1.0));
}

double Lufs(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t to) {
  std::vector<float> samples(2 * (to - from));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(pcm[2 * from + i] / 32768.0);
  return loudness::Integrated({samples.data(), to - from, 2, kRate});
}

// The largest step between neighbouring samples of either channel over frames [from, to).
int LargestStep(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t to) {
  int step = 0;
  for (std::size_t f = std::max<std::size_t>(from, 1); f < to; ++f)
    for (std::size_t c = 0; c < 2; ++c) step = std::max(step, std::abs(pcm[2 * f + c] - pcm[2 * (f - 1) + c]));
  return step;
}

class RenderedSong : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderedSong, StreamsWhatTheLivePlayerPlaysWithItsLoopOnTheLiveSecondPass) {
  const std::string base = std::string(KVZ_SOUND_DIR) + "/" + GetParam();
  const Live live = RenderLive(base + ".mid");
  ASSERT_EQ(live.ends.size(), 3U);
  StreamedSong song;
  ASSERT_TRUE(song.Open(base + ".ogg"));
  const std::size_t pass1 = live.ends[0];
  const std::size_t pass2 = live.ends[1] - live.ends[0];
  const std::size_t pass3 = live.ends[2] - live.ends[1];
  // Every live pass after the first takes as long as the second: the loop keeps the live timing for ever.
  EXPECT_EQ(pass3, pass2);
  // Half the player's voices at most, so the tails ringing into bar 1 as it loops never steal one.
  EXPECT_LE(live.most_voices, FluidSynthPlayer::kPolyphony / 2);
  EXPECT_EQ(song.loop_start(), static_cast<std::int64_t>(pass1));
  EXPECT_EQ(song.loop_length(), static_cast<std::int64_t>(pass2));

  int ends = 0;
  const std::vector<std::int16_t> streamed = Stream(song, live.pcm.size() / 2, &ends);
  EXPECT_EQ(ends, 2) << "one end report at each seam";

  const std::size_t seam = live.ends[1];  // where the streamed file jumps back for the first time
  const std::size_t quarter = kRate / 4;
  // What the live player itself changes from one pass to the next (its chorus runs on through the jump,
  // so no two passes are the same samples): the live loop against itself, pass 3 against pass 2.
  std::vector<std::int16_t> live_again(live.pcm);
  std::copy(live.pcm.begin() + 2 * static_cast<std::ptrdiff_t>(pass1),
            live.pcm.begin() + 2 * static_cast<std::ptrdiff_t>(seam),
            live_again.begin() + 2 * static_cast<std::ptrdiff_t>(seam));
  const double live_own = DifferenceDb(live.pcm, live_again, seam, seam + pass3);
  std::printf("%s live pass 3 against pass 2: difference %.1f dB\n", GetParam(), live_own);
  struct Section {
    const char* name;
    const std::vector<std::int16_t>& reference;
    std::size_t from, to;
    double most;
  };
  const Section sections[] = {
      {"first pass", live.pcm, 0, pass1, KVZ_RENDERED_SONG_MAX_DIFFERENCE_DB},
      {"second pass", live.pcm, pass1, seam, KVZ_RENDERED_SONG_MAX_DIFFERENCE_DB},
      // The seam and the loop as heard again: against the live pass they repeat, and against the live
      // player's own next pass, which they may differ from no more than the live player does from itself.
      // The loop's last 2048 frames are faded into pass 1's, which no live pass repeats: the steps test
      // below covers them.
      {"before the seam", live.pcm, seam - quarter, seam - 2048, KVZ_RENDERED_SONG_MAX_DIFFERENCE_DB},
      {"after the seam", live_again, seam, seam + quarter, KVZ_RENDERED_SONG_MAX_DIFFERENCE_DB},
      {"loop", live_again, seam, seam + pass3, KVZ_RENDERED_SONG_MAX_DIFFERENCE_DB},
      {"loop against live pass 3", live.pcm, seam, seam + pass3, live_own + 1.0},
  };
  for (const Section& s : sections) {
    const double difference = DifferenceDb(s.reference, streamed, s.from, s.to);
    const double loudness = Lufs(streamed, s.from, s.to) - Lufs(s.reference, s.from, s.to);
    std::printf("%s %s: difference %.1f dB, loudness %+.3f LU\n", GetParam(), s.name, difference, loudness);
    EXPECT_LT(difference, s.most) << s.name;
    EXPECT_NEAR(loudness, 0.0, 0.1) << s.name;
  }
  // The jump back steps no further than the live player does at its own seams: after the jump comes what
  // followed the first live seam (pass 1's tails into pass 2), before it the end of a live pass.
  const std::size_t near = kRate / 100;
  const int live_step =
      std::max(LargestStep(live.pcm, pass1 - near, pass1 + near), LargestStep(live.pcm, seam - near, seam + near));
  const int streamed_step = LargestStep(streamed, seam - near, seam + near);
  std::printf("%s seam: largest step %d streamed, %d live\n", GetParam(), streamed_step, live_step);
  EXPECT_LE(streamed_step, live_step + live_step / 4 + 64);
}

INSTANTIATE_TEST_SUITE_P(EverySong, RenderedSong,
                         ::testing::Values("Country", "EEurope", "Hijinks", "Illusion", "Latin5", "Mexico", "BigBand"),
                         [](const ::testing::TestParamInfo<const char*>& song) { return std::string(song.param); });

}  // namespace
}  // namespace kvz
