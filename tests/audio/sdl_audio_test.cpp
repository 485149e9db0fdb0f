// The whole audio layer on SDL's drivers: the silent fallback, one effect at a time, the waiting
// request, and a song looping through the mixer's music hook.
#include "audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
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

#include "audio/sdl_mixer_sound.h"
#include "audio/sequencer_control.h"

namespace kvz {
namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the window's event loop: reports may be posted from the audio thread.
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

// The bytes of one frame of the chunk's duration, at the mixer's 16-bit stereo.
double ChunkSeconds(const Mix_Chunk* chunk) { return chunk->alen / 4.0 / AudioSystem::kSampleRate; }

TEST(AudioFallback, WithNoUsableDeviceTheLayerOpensSilentlyOnTheDummyDriver) {
  UseDriver("no-such-driver");
  EventQueue events;
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, events.poster());
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->driver(), "dummy");
  // And the game can use it as usual.
  audio->sound().PlayEffect("Touch");
  EXPECT_TRUE(audio->effects().Playing());
  audio->music().StartMusic(KVZ_TEST_SONG);
  audio->music().StopMusic();
  events.RunPending();
  EXPECT_EQ(audio->sequencer().Tag(), "");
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
  SdlMixerSound& sound() { return audio_->effects(); }

  EventQueue events_;
  std::unique_ptr<AudioSystem> audio_;
};

TEST_F(EffectsOnDummy, EachRequestCutsTheSoundStillPlaying) {
  sound().PlayEffect("out");
  ASSERT_TRUE(sound().Playing());
  EXPECT_NEAR(ChunkSeconds(Mix_GetChunk(0)), 1.1, 0.05) << "bomb.wav plays";
  sound().PlayEffect("safe");
  ASSERT_TRUE(sound().Playing());
  EXPECT_NEAR(ChunkSeconds(Mix_GetChunk(0)), 0.3, 0.05) << "safe.wav took the one channel over";
  EXPECT_EQ(Mix_Playing(-1), 1) << "never two effects at once";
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
    capture_ = std::filesystem::temp_directory_path() /
               ("kvz-audio-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
    UseDriver("disk");
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", capture_.c_str(), 1);
    audio_ = AudioSystem::Open(KVZ_SOUND_DIR, events_.poster());
    ASSERT_NE(audio_, nullptr);
    ASSERT_EQ(audio_->driver(), "disk");
  }
  void TearDown() override {
    audio_.reset();
    std::filesystem::remove(capture_);
  }
  // Runs the event loop until `reports` completion reports have been posted in all, or 20 s.
  bool RunUntilReports(int reports) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      events_.RunPending();
      if (events_.posted() >= reports) {
        events_.RunPending();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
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

  std::filesystem::path capture_;
  EventQueue events_;
  std::unique_ptr<AudioSystem> audio_;
};

TEST_F(MusicOnDisk, ASongOpensIsHeardReachesItsEndAndIsPlayedAgainFromItsStart) {
  audio_->Warm();
  audio_->music().StartMusic(KVZ_TEST_SONG);
  EXPECT_EQ(audio_->sequencer().Tag(), "start");
  // The opening's report, then three ends, each answered by a rewind and a new play.
  ASSERT_TRUE(RunUntilReports(4)) << "reports posted: " << events_.posted();
  EXPECT_EQ(audio_->sequencer().Tag(), "");
  const int before_stop = events_.posted();
  audio_->music().StopMusic();
  EXPECT_EQ(audio_->sequencer().Tag(), "close");
  ASSERT_TRUE(RunUntilReports(before_stop + 1));
  EXPECT_EQ(audio_->sequencer().Tag(), "");
  audio_->Close();
  EXPECT_GT(LoudestSecondRms(), 0.003) << "the song was heard";
}

TEST_F(MusicOnDisk, AMissingSongLeavesTheGameWithoutMusicAndWithoutLoopingReports) {
  audio_->music().StartMusic(KVZ_SOUND_DIR "/Nowhere.mid");
  ASSERT_TRUE(RunUntilReports(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  events_.RunPending();
  EXPECT_EQ(events_.posted(), 1);
  EXPECT_EQ(audio_->sequencer().Tag(), "");
}

}  // namespace
}  // namespace kvz
