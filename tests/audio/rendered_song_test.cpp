// The songs as the game streams them, against the live player they were rendered from: the same first
// pass and tails into pass 2, a loop of the live pass's length, a jump back that steps no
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
#include <string_view>
#include <vector>

#include "audio/audio_system.h"
#include "audio/fluidsynth_player.h"
#include "audio/streamed_song.h"
#include "loudness.h"
#include "media_names.h"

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

class RenderedSong : public ::testing::TestWithParam<std::string_view> {};

TEST_P(RenderedSong, StreamsWhatTheLivePlayerPlaysWithALoopAPassLong) {
  const std::string name(GetParam());
  const std::string base = std::string(KVZ_SOUND_DIR) + "/" + name;
  const Live live = RenderLive(base + ".mid");
  ASSERT_EQ(live.ends.size(), 3U);
  StreamedSong song;
  ASSERT_TRUE(song.Open(base + ".ogg"));
  const std::size_t pass1 = live.ends[0];
  const std::size_t pass2 = live.ends[1] - live.ends[0];
  const std::size_t pass3 = live.ends[2] - live.ends[1];
  // Every live pass after the first takes as long as the second, and so does the loop: it keeps the live
  // timing for ever.
  EXPECT_EQ(pass3, pass2);
  EXPECT_EQ(song.loop_length(), static_cast<std::int64_t>(pass2));
  // Half the player's voices at most, so the tails ringing into bar 1 as it loops never steal one.
  EXPECT_LE(live.most_voices, FluidSynthPlayer::kPolyphony / 2);

  const std::size_t total = live.pcm.size() / 2;
  int ends = 0;
  const std::vector<std::int16_t> streamed = Stream(song, total, &ends);
  EXPECT_EQ(ends, 2) << "one end report at each jump back";
  // The file is live pass 1 and the start of live pass 2; the loop jumps back from its end to a pass
  // before it. What is heard is that, over and over.
  const auto loop_start = static_cast<std::size_t>(song.loop_start());
  const std::size_t file_end = loop_start + pass2;
  ASSERT_GT(file_end, pass1);
  ASSERT_LT(file_end, live.ends[1]);
  std::vector<std::int16_t> expected(live.pcm.size());
  for (std::size_t f = 0; f < total; ++f) {
    const std::size_t from = f < file_end ? f : loop_start + (f - file_end) % pass2;
    expected[2 * f] = live.pcm[2 * from], expected[2 * f + 1] = live.pcm[2 * from + 1];
  }
  // The file's last 2048 frames are faded into those before the loop's start; the steps test below
  // covers them.
  const std::size_t seam_fade = 2048;
  struct Section {
    const char* name;
    std::size_t from, to;
  };
  const Section sections[] = {
      {"first pass", 0, pass1},
      {"the tails into pass 2", pass1, file_end - seam_fade},
      {"the loop", file_end, file_end + pass2 - seam_fade},
  };
  for (const Section& s : sections) {
    const double difference = DifferenceDb(expected, streamed, s.from, s.to);
    const double loudness = Lufs(streamed, s.from, s.to) - Lufs(expected, s.from, s.to);
    std::printf("%s %s: difference %.1f dB, loudness %+.3f LU\n", name.c_str(), s.name, difference, loudness);
    EXPECT_LT(difference, KVZ_RENDERED_SONG_MAX_DIFFERENCE_DB) << s.name;
    EXPECT_NEAR(loudness, 0.0, 0.1) << s.name;
  }
  // The rounding follows the music's level block by block, so it stays as far under a quiet passage
  // or a fading tail as under the loud ones: a rounding set by the loudest bars alone would meet the
  // figures above and still hiss where the song is soft.
  double worst = -200;
  std::size_t worst_at = 0;
  constexpr std::size_t kBlock = 4096;
  for (std::size_t b = 0; b + kBlock <= file_end - seam_fade; b += kBlock) {
    bool same = true;
    for (std::size_t i = 2 * b; i < 2 * (b + kBlock) && same; ++i) same = expected[i] == streamed[i];
    if (same) continue;
    const double difference = DifferenceDb(expected, streamed, b, b + kBlock);
    if (difference > worst) worst = difference, worst_at = b;
  }
  std::printf("%s worst block: difference %.1f dB at %.1f s\n", name.c_str(), worst, double(worst_at) / kRate);
  EXPECT_LT(worst, KVZ_RENDERED_SONG_MAX_DIFFERENCE_DB) << "at " << double(worst_at) / kRate << " s";
  // The loop against what the live player itself plays at that time, and the live player's own passes
  // against each other: each pass starts at its own phase of the synth's 64-frame blocks, so no two are
  // the same samples (figures only). They are of one loudness.
  std::vector<std::int16_t> live_repeated(live.pcm);
  std::copy(live.pcm.begin() + 2 * static_cast<std::ptrdiff_t>(pass1),
            live.pcm.begin() + 2 * static_cast<std::ptrdiff_t>(live.ends[1]),
            live_repeated.begin() + 2 * static_cast<std::ptrdiff_t>(live.ends[1]));
  // Pass 3 against pass 2, both live.
  const double live_own = DifferenceDb(live.pcm, live_repeated, live.ends[1], live.ends[2]);
  const double loop_live = DifferenceDb(live.pcm, streamed, file_end, file_end + pass2 - seam_fade);
  std::printf("%s live passes against each other: %.1f dB; the streamed loop against live: %.1f dB\n", name.c_str(),
              live_own, loop_live);
  EXPECT_NEAR(Lufs(streamed, file_end, total) - Lufs(live.pcm, file_end, total), 0.0, 0.1);

  // The jump back steps no further than the live player does where its passes meet.
  const std::size_t near = kRate / 100;
  const int live_step = std::max(LargestStep(live.pcm, pass1 - near, pass1 + near),
                                 LargestStep(live.pcm, live.ends[1] - near, live.ends[1] + near));
  const int streamed_step = LargestStep(streamed, file_end - near, file_end + near);
  std::printf("%s jump back: largest step %d streamed, %d live\n", name.c_str(), streamed_step, live_step);
  EXPECT_LE(streamed_step, live_step + live_step / 4 + 64);
}

INSTANTIATE_TEST_SUITE_P(EverySong, RenderedSong, ::testing::ValuesIn(media::kSongs),
                         [](const ::testing::TestParamInfo<std::string_view>& song) {
                           return std::string(song.param);
                         });

}  // namespace
}  // namespace kvz
