// The whole audio layer on SDL's drivers: the silent fallback, one effect at a time, the waiting
// request, and a song looping through the mixer's music hook.
#include "audio/audio_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/sdl_effects.h"
#include "audio/song_player.h"
#include "audio_switches.h"
#include "temp_dir.h"

namespace kvz {
namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the window's event loop: calls may be posted from the audio thread.
class EventQueue {
 public:
  Poster poster() {
    return [this](std::function<void()> call) {
      const std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
      ++posted_;
    };
  }
  // Runs what is queued, one call at a time, as an event loop would.
  void RunPending() {
    for (;;) {
      std::function<void()> call;
      {
        const std::lock_guard lock(mutex_);
        if (calls_.empty()) return;
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      call();
    }
  }
  int posted() {
    const std::lock_guard lock(mutex_);
    return posted_;
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
  int posted_ = 0;
};

void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }

// The wave's duration, at the mixer's 16-bit stereo.
double WaveSeconds(const DecodedWave* wave) { return wave->size() / 4.0 / AudioSystem::kSampleRate; }

TEST(AudioFallback, WithNoUsableDeviceTheLayerOpensSilentlyOnTheDummyDriver) {
  UseDriver("no-such-driver");
  EventQueue events;
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, events.poster());
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->driver(), "dummy");
  // And the game can use it as usual.
  audio->sound().PlayEffect("Touch");
  EXPECT_TRUE(audio->effects_for_tests().Playing());
  audio->music().StartMusic(KVZ_TEST_SONG);
  EXPECT_TRUE(audio->player().HasSong());
  audio->music().StopMusic();
  EXPECT_FALSE(audio->player().HasSong());
  events.RunPending();
}

TEST(AudioFallback, ThisMachinesDefaultDeviceOrTheDummyOpensNamedAndWithoutAWord) {
  unsetenv("SDL_AUDIODRIVER");
  EventQueue events;
  // Without a sound card the drivers SDL probes (ALSA's library above all) would write errors here.
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, events.poster());
  if (audio) audio->sound().PlayEffect("Touch");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->driver().empty());
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  // Desktop volume mixers list the game by this name; SDL leaves SIGINT and SIGTERM to the window.
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_APP_NAME), "KavolenZ");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME), "KavolenZ");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_NO_SIGNAL_HANDLERS), "1");
}

class EffectsOnDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDriver("dummy");
    audio_ = AudioSystem::Open(KVZ_SOUND_DIR, events_.poster());
    ASSERT_NE(audio_, nullptr);
  }
  SdlEffects& sound() { return audio_->effects_for_tests(); }

  EventQueue events_;
  std::unique_ptr<AudioSystem> audio_;
};

// The lengths of the waves on the channels that are playing.
std::vector<double> PlayingSeconds(const EffectMixer& mixer) {
  std::vector<double> seconds;
  for (int channel = 0; channel < SdlEffects::kChannels; ++channel) {
    if (mixer.Playing(channel)) seconds.push_back(WaveSeconds(mixer.WaveOf(channel)));
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds;
}

TEST_F(EffectsOnDummy, EachRequestCutsTheSoundStillPlaying) {
  sound().PlayEffect("out");
  ASSERT_TRUE(sound().Playing());
  ASSERT_EQ(PlayingSeconds(sound().mixer()).size(), 1U);
  EXPECT_NEAR(PlayingSeconds(sound().mixer())[0], 1.1, 0.05) << "bomb.wav plays";
  sound().PlayEffect("safe");
  ASSERT_TRUE(sound().Playing());
  // The bomb fades out for a few milliseconds beside the safe; its channel is let go a moment later.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(PlayingSeconds(sound().mixer()).size(), 1U) << "never two effects at once for longer than the fade";
  EXPECT_NEAR(PlayingSeconds(sound().mixer())[0], 0.43, 0.05) << "safe.wav took over";
}

TEST_F(EffectsOnDummy, ARequestWithNothingToPlayStillStopsTheSoundPlaying) {
  for (const char* name : {"no such effect", " Title", "touch "}) {
    sound().PlayEffect("Title");
    ASSERT_TRUE(sound().Playing());
    sound().PlayEffect(name);
    EXPECT_FALSE(sound().Playing()) << '"' << name << '"';
  }
  sound().PlayEffect("Title");
  sound().PlayWaveAsync(KVZ_SOUND_DIR "/missing.wav");
  EXPECT_FALSE(sound().Playing());
}

TEST_F(EffectsOnDummy, TheWaitingRequestForBombWithoutExtensionReturnsWhenItHasPlayed) {
  sound().PlayEffect("Title");
  const auto start = Clock::now();
  audio_->sound().PlayWaveSync(KVZ_SOUND_DIR "/bomb");
  const auto waited = Clock::now() - start;
  EXPECT_FALSE(sound().Playing());
  // bomb.wav lasts 1.1 s; the dummy driver plays in real time.
  EXPECT_GE(waited, std::chrono::milliseconds(1000));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
}

TEST_F(EffectsOnDummy, TheWaitingRequestForAMissingFileReturnsAtOnce) {
  const auto start = Clock::now();
  audio_->sound().PlayWaveSync(KVZ_SOUND_DIR "/missing");
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(EffectsOnDummy, AfterCloseEveryRequestDoesNothing) {
  sound().PlayEffect("Title");
  audio_->Close();
  audio_->Close();
  sound().PlayEffect("Touch");
  audio_->sound().PlayWaveSync(KVZ_SOUND_DIR "/bomb");
  EXPECT_FALSE(sound().Playing());
  audio_->music().StartMusic(KVZ_TEST_SONG);
  audio_->music().StopMusic();
  events_.RunPending();
}

TEST_F(EffectsOnDummy, TheDeviceIsLetGoWhenSilentAndOpenedAgainByTheNextRequest) {
  audio_->sound().PlayEffect("Touch");
  events_.RunPending();
  EXPECT_TRUE(audio_->device_open()) << "kept while the touch sounds";
  audio_->sound().PlayWaveSync(KVZ_SOUND_DIR "/touch.wav");
  events_.RunPending();
  EXPECT_FALSE(audio_->device_open()) << "let go once the effect has ended";
  EXPECT_FALSE(sound().Playing());

  audio_->sound().PlayEffect("Title");
  EXPECT_TRUE(audio_->device_open());
  EXPECT_TRUE(sound().Playing()) << "the cached wave plays on the reopened device";
  events_.RunPending();
  EXPECT_TRUE(audio_->device_open());
}

TEST_F(EffectsOnDummy, AnOpenSongKeepsTheDeviceThroughTheEndOfEffects) {
  audio_->music().StartMusic(KVZ_TEST_SONG);
  audio_->sound().PlayWaveSync(KVZ_SOUND_DIR "/touch.wav");
  events_.RunPending();
  EXPECT_TRUE(audio_->device_open());
  audio_->music().StopMusic();
  audio_->sound().PlayWaveSync(KVZ_SOUND_DIR "/touch.wav");
  events_.RunPending();
  EXPECT_FALSE(audio_->device_open()) << "after the song is closed";
  audio_->Close();
}

// The disk driver writes the mixed output to a file, flat out with no delay: a 3 s song loops in
// milliseconds.
class MusicOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    capture_ = scratch_.File("capture.raw");
    UseDriver("disk");
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", capture_.c_str(), 1);
    audio_ = AudioSystem::Open(KVZ_SOUND_DIR, events_.poster());
    ASSERT_NE(audio_, nullptr);
    ASSERT_EQ(audio_->driver(), "disk");
    // Only counted, on the audio thread where the player notices them: the game listens to no end.
    audio_->player().SetEndHandler([this] { ++ends_; });
  }
  void TearDown() override { audio_.reset(); }
  // Waits, without running the event loop, until the song has reached its end `ends` times, or 20 s.
  bool WaitForEnds(int ends) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (ends_.load() < ends) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The RMS of the loudest second of the captured output, full scale = 1. The driver writes silence
  // from the moment it opens, so the music lies somewhere inside the file.
  double LoudestSecondRms() const {
    std::ifstream in(capture_, std::ios::binary);
    std::vector<std::int16_t> second(2 * AudioSystem::kSampleRate);
    double loudest = 0;
    const auto bytes = static_cast<std::streamsize>(second.size() * sizeof(std::int16_t));
    while (in.read(reinterpret_cast<char*>(second.data()), bytes)) {
      double sum = 0;
      for (const std::int16_t s : second) sum += double(s) * s;
      loudest = std::max(loudest, std::sqrt(sum / double(second.size())) / 32768.0);
    }
    return loudest;
  }

  const kvz::testing::TempDir scratch_;
  std::filesystem::path capture_;
  EventQueue events_;
  std::unique_ptr<AudioSystem> audio_;
  std::atomic<int> ends_{0};
};

// The left channel of a capture of 16-bit stereo.
std::vector<double> LeftChannel(const std::filesystem::path& capture) {
  std::ifstream in(capture, std::ios::binary);
  std::vector<double> left;
  std::int16_t frame[2];
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
  return left;
}

// The largest jump between neighbouring samples of x[from, to): where a click would show.
double LargestStep(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double largest = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, x.size()); ++i)
    largest = std::max(largest, std::abs(x[i] - x[i - 1]));
  return largest;
}

// The largest second difference of x[from, to): a click is a kink even where the signal is loud.
double LargestKink(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double largest = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i + 1 < std::min(to, x.size()); ++i)
    largest = std::max(largest, std::abs(x[i + 1] - 2 * x[i] + x[i - 1]));
  return largest;
}

// How alike x[a, a + n) and x[b, b + n) are: 1 for the same stretch, about 0 for unrelated ones.
double Likeness(const std::vector<double>& x, std::size_t a, std::size_t b, std::size_t n) {
  double xy = 0, xx = 0, yy = 0;
  for (std::size_t i = 0; i < n; ++i) xy += x[a + i] * x[b + i], xx += x[a + i] * x[a + i], yy += x[b + i] * x[b + i];
  return xy / std::sqrt(xx * yy + 1e-9);
}

// Where the sound stops for a while (100 ms of zeros on both channels), from `from` on; x.size() if never.
std::size_t SilenceFrom(const std::vector<double>& x, std::size_t from) {
  const std::size_t run = AudioSystem::kSampleRate / 10;
  std::size_t zeros = 0;
  for (std::size_t i = from; i < x.size(); ++i) {
    zeros = x[i] == 0 ? zeros + 1 : 0;
    if (zeros == run) return i + 1 - run;
  }
  return x.size();
}

// Where in x, between `from` and `to`, the stretch x[start, start + n) recurs most alike.
std::size_t BestMatch(const std::vector<double>& x, std::size_t start, std::size_t n, std::size_t from,
                      std::size_t to) {
  std::size_t best = from;
  double best_score = -2;
  for (std::size_t at = from; at < to && at + n <= x.size(); ++at) {
    const double score = Likeness(x, start, at, n);
    if (score > best_score) best_score = score, best = at;
  }
  return best;
}

TEST_F(MusicOnDisk, TheLoopGoesFromTheLastBarToTheFirstWithoutAGapOrAClick) {
  audio_->music().StartMusic(KVZ_TEST_SONG);
  // Three ends: two seams with a whole pass on either side.
  ASSERT_TRUE(WaitForEnds(3)) << "ends: " << ends_.load();
  EXPECT_EQ(events_.posted(), 0) << "the loop went through the window's thread";
  audio_->Close();
  const std::vector<double> x = LeftChannel(capture_);
  // The test song is three bars of 4/4 at 240 a minute: 3 s to the frame.
  const std::size_t song = 3 * AudioSystem::kSampleRate;
  const auto first = static_cast<std::size_t>(
      std::find_if(x.begin(), x.end(), [](double v) { return std::abs(v) > 300; }) - x.begin());
  ASSERT_LT(first + 2 * song + AudioSystem::kSampleRate / 10, x.size()) << "two passes and a bit captured";
  const std::size_t ms = AudioSystem::kSampleRate / 1000;
  for (int pass = 1; pass <= 2; ++pass) {
    // Bar 1 of this pass: where the song's opening tenth of a second comes again, near its due time.
    const std::size_t due = first + std::size_t(pass) * song;
    const std::size_t found = BestMatch(x, first, 100 * ms, due - 50 * ms, due + 50 * ms);
    const double late_ms = (double(found) - double(due)) / double(ms);
    EXPECT_LT(std::abs(late_ms), 5.0) << "bar 1 of pass " << pass + 1 << " comes " << late_ms << " ms late";
    RecordProperty("seam" + std::to_string(pass) + "_ms_late", std::to_string(late_ms));
    // No step or kink at the seam beyond what the song itself has.
    const double song_step = LargestStep(x, first + 10 * ms, due - 10 * ms);
    const double song_kink = LargestKink(x, first + 10 * ms, due - 10 * ms);
    EXPECT_LE(LargestStep(x, due - 10 * ms, due + 10 * ms), song_step) << "a click at seam " << pass;
    EXPECT_LE(LargestKink(x, due - 10 * ms, due + 10 * ms), song_kink) << "a click at seam " << pass;
  }
}

// Each start, after a stop partway through the song, is heard from the song's first sample again, and
// each stop leaves silence.
TEST_F(MusicOnDisk, EveryStartPlaysFromTheStartAndEveryStopSilencesAndCloses) {
  constexpr int kGames = 4;
  for (int game = 0; game < kGames; ++game) {
    audio_->music().StartMusic(KVZ_TEST_SONG);
    EXPECT_TRUE(audio_->player().HasSong()) << "game " << game;
    // Stopped a different way into the song each time, the first time after it has looped.
    ASSERT_TRUE(WaitForEnds(game == 0 ? 1 : 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * game));
    audio_->music().StopMusic();
    EXPECT_FALSE(audio_->player().HasSong()) << "game " << game;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  audio_->Close();
  EXPECT_EQ(events_.posted(), 0);
  const std::vector<double> x = LeftChannel(capture_);
  const std::size_t ms = AudioSystem::kSampleRate / 1000;
  const auto sounding_from = [&x](std::size_t from) {
    return static_cast<std::size_t>(std::find_if(x.begin() + static_cast<std::ptrdiff_t>(std::min(from, x.size())),
                                                 x.end(), [](double v) { return v != 0; }) -
                                    x.begin());
  };
  const std::size_t first = sounding_from(0);
  ASSERT_LT(first + 200 * ms, x.size()) << "the song was heard";
  std::size_t at = first;
  for (int game = 0; game < kGames; ++game) {
    ASSERT_LT(at + 200 * ms, x.size()) << "game " << game << " was heard";
    // The song's own opening, sample for sample, not wherever the last game left it.
    EXPECT_GT(Likeness(x, first, at, 200 * ms), 0.99) << "game " << game << " did not start from the start";
    const std::size_t silence = SilenceFrom(x, at);
    ASSERT_LT(silence, x.size()) << "game " << game << " was not silenced";
    at = sounding_from(silence);
  }
  EXPECT_EQ(at, x.size()) << "something sounded after the last stop";
}

// A request cutting an effect 20 to 50 ms into it, captured at the disk driver's own pace (about real
// time), so the cut lands inside the sound.
TEST(EffectsOnDisk, ACutSoundFadesOutInsteadOfClicking) {
  const kvz::testing::TempDir scratch;
  const std::filesystem::path capture = scratch.File("cut.raw");
  UseDriver("disk");
  unsetenv("SDL_DISKAUDIODELAY");
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  EventQueue events;
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, events.poster());
  ASSERT_NE(audio, nullptr);
  for (const int into_ms : {20, 27, 34, 41, 48}) {
    audio->sound().PlayEffect("gameover");
    std::this_thread::sleep_for(std::chrono::milliseconds(into_ms));
    audio->sound().PlayEffect("del");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  audio->Close();
  const std::vector<double> x = LeftChannel(capture);

  // The effects' own largest steps: during a fade both sound at once, so their sum bounds the mix.
  double own = 0;
  for (const char* file : {"gameover.wav", "delete.wav"}) {
    std::ifstream in(std::string(KVZ_SOUND_DIR) + "/" + file, std::ios::binary);
    in.seekg(44);
    std::vector<double> wave;
    std::int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) wave.push_back(sample);
    own += LargestStep(wave, 0, wave.size());
  }
  ASSERT_GT(own, 0);
  double loudest = 0;
  for (const double v : x) loudest = std::max(loudest, std::abs(v));
  ASSERT_GT(loudest, 3000) << "the effects were heard";
  EXPECT_LE(LargestStep(x, 0, x.size()), own) << "a cut clicked";
  RecordProperty("largest_step", std::to_string(LargestStep(x, 0, x.size())) + " of " + std::to_string(own));
}

TEST_F(MusicOnDisk, AMissingSongIsSilenceAndNothingOnTheWindowsThread) {
  audio_->music().StartMusic(KVZ_SOUND_DIR "/Nowhere.mid");
  EXPECT_FALSE(audio_->player().HasSong());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  audio_->music().StopMusic();
  audio_->Close();
  EXPECT_EQ(ends_.load(), 0);
  EXPECT_EQ(events_.posted(), 0);
  const std::vector<double> x = LeftChannel(capture_);
  ASSERT_GT(x.size(), std::size_t{AudioSystem::kSampleRate / 10}) << "the device played on";
  EXPECT_EQ(std::count(x.begin(), x.end(), 0.0), static_cast<std::ptrdiff_t>(x.size())) << "something sounded";
}

}  // namespace
}  // namespace kvz

namespace kvz {
namespace {

// Music off, music on and the close, captured at the disk driver's own pace (about real time) so each lands
// inside the song or the effect: at each moment the sound ends or starts, the largest step between
// neighbouring samples is no larger than the sound's own (a wave stopped mid-swing steps by its whole
// height): where it ends, than its own just before; where it starts, than the song's anywhere.
TEST(SoundOnDisk, MusicOffMusicOnAndTheCloseFadeInsteadOfClicking) {
  const kvz::testing::TempDir scratch;
  const std::filesystem::path capture = scratch.File("fades.raw");
  UseDriver("disk");
  unsetenv("SDL_DISKAUDIODELAY");
  setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
  EventQueue events;
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, events.poster());
  ASSERT_NE(audio, nullptr);
  SwitchableMusic music(audio->music(), true);
  music.OnGame([&audio](bool running) { audio->HoldDevice(running); });
  music.StartMusic(KVZ_TEST_SONG);
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  music.SetOn(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  music.SetOn(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  audio->sound().PlayEffect("gameover");
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  audio->Close();
  events.RunPending();
  const std::vector<double> x = LeftChannel(capture);

  const std::size_t ms = AudioSystem::kSampleRate / 1000;
  const auto first =
      static_cast<std::size_t>(std::find_if(x.begin(), x.end(), [](double v) { return v != 0; }) - x.begin());
  ASSERT_LT(first, x.size()) << "the song was heard";
  // Music off: the song ends by fading, not on a step.
  const std::size_t off = SilenceFrom(x, first);
  ASSERT_LT(off, x.size());
  ASSERT_GT(off, first + 500 * ms) << "the song sounded until it was switched off";
  // The song's own steps as heard before it was switched off: a note's own attack can be steeper than
  // anything in the tenth of a second before it, so the bound is the whole of what sounded.
  const double own = LargestStep(x, first, off - 15 * ms);
  const auto loudest = [&x](std::size_t from, std::size_t to) {
    double most = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) most = std::max(most, std::abs(x[i]));
    return most;
  };
  const double at_off = LargestStep(x, off - 15 * ms, off + ms);
  EXPECT_LE(at_off, own) << "music off clicked";
  // A step no larger than the song's own can still be a cut where the song is quiet: the last millisecond
  // before the silence is a whisper of what sounded just before.
  EXPECT_LE(loudest(off - ms, off), 0.1 * loudest(off - 60 * ms, off - 10 * ms)) << "music off cut the song";
  // Music on: it starts again without a step, and from a whisper.
  const auto on = static_cast<std::size_t>(
      std::find_if(x.begin() + static_cast<std::ptrdiff_t>(off), x.end(), [](double v) { return v != 0; }) - x.begin());
  ASSERT_LT(on + 200 * ms, x.size()) << "the song came back";
  const double at_on = LargestStep(x, on - ms, on + 15 * ms);
  EXPECT_LE(at_on, own) << "music on clicked";
  EXPECT_LE(loudest(on, on + ms), 0.1 * loudest(on + 15 * ms, on + 60 * ms)) << "music on started at full loudness";
  // The close, in the middle of the song and of the game-over sound: both fade, within 30 ms.
  std::size_t last = x.size();
  while (last > 0 && x[last - 1] == 0) --last;
  ASSERT_GT(last, on + 500 * ms);
  // The waves' own: the song's as heard, and the game-over sound's, which sound together at the close.
  std::ifstream wave_file(std::string(KVZ_SOUND_DIR) + "/gameover.wav", std::ios::binary);
  wave_file.seekg(44);
  std::vector<double> wave;
  std::int16_t sample = 0;
  while (wave_file.read(reinterpret_cast<char*>(&sample), sizeof sample)) wave.push_back(sample);
  const double before_close = own + LargestStep(wave, 0, wave.size());
  const double at_close = LargestStep(x, last - 30 * ms, x.size());
  EXPECT_LE(at_close, before_close) << "the close clicked";
  // And the sound dies away rather than stopping where it stands: its last millisecond is a whisper of
  // what sounded just before.
  double tail = 0, before = 0;
  for (std::size_t i = last - ms; i < last; ++i) tail = std::max(tail, std::abs(x[i]));
  for (std::size_t i = last - 60 * ms; i < last - 10 * ms; ++i) before = std::max(before, std::abs(x[i]));
  EXPECT_LE(tail, 0.1 * before) << "the close stopped the sound where it stood";
  // The largest steps at each moment, against the song's own (and at the close, the song's and the
  // game-over sound's together).
  RecordProperty("steps", "off " + std::to_string(at_off) + ", on " + std::to_string(at_on) + ", song " +
                              std::to_string(own) + ", close " + std::to_string(at_close) + " of " +
                              std::to_string(before_close));
}

TEST(DeviceHold, WhileAGameRunsTheDeviceStaysOpenWithTheMusicOff) {
  UseDriver("dummy");
  EventQueue events;
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, events.poster());
  ASSERT_NE(audio, nullptr);
  SwitchableMusic music(audio->music(), false);
  music.OnGame([&audio](bool running) { audio->HoldDevice(running); });
  music.StartMusic(KVZ_TEST_SONG);
  audio->sound().PlayWaveSync(KVZ_SOUND_DIR "/touch.wav");
  events.RunPending();
  EXPECT_TRUE(audio->device_open()) << "let go during a game";
  music.StopMusic();
  audio->sound().PlayWaveSync(KVZ_SOUND_DIR "/touch.wav");
  events.RunPending();
  EXPECT_FALSE(audio->device_open()) << "held after the game";
  audio->Close();
}

}  // namespace
}  // namespace kvz
