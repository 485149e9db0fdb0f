// The choice of the music player at each song: the sound rendered from these very bytes is streamed; a
// replaced song, or one with no rendered sound, is synthesised live through the module; a broken one is
// silence; and without the module a replaced song is silence with one line on stderr.
#include "audio/song_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio_system.h"
#include "temp_dir.h"

namespace kvz {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = AudioSystem::kSampleRate;

std::string Module() { return (fs::path(KVZ_SOUND_DIR) / kLiveSynthModule).string(); }

class SongFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(KVZ_TEST_SONG, Song(), fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(KVZ_TEST_SONG).replace_extension(".ogg"), dir_ / "song.ogg",
                  fs::copy_options::overwrite_existing);
  }
  std::string Song() const { return (dir_ / "song.mid").string(); }

  // The loudest sample of the next second.
  static int LoudestOfASecond(SongPlayer& player) {
    std::vector<std::int16_t> pcm(2 * kRate);
    player.Play();
    for (int at = 0; at < kRate; at += AudioSystem::kBufferFrames)
      player.Render(pcm.data() + 2 * at, std::min(AudioSystem::kBufferFrames, kRate - at));
    int loudest = 0;
    for (const std::int16_t s : pcm) loudest = std::max(loudest, std::abs(int(s)));
    return loudest;
  }

  const kvz::testing::TempDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(SongFolder, TheRenderedSoundOfTheseVeryBytesIsStreamed) {
  SongPlayer player(Module(), AudioSystem::kSoundFont, kRate);
  ASSERT_TRUE(player.Open(Song()));
  EXPECT_FALSE(player.live());
  EXPECT_GT(LoudestOfASecond(player), 1000);
}

TEST_F(SongFolder, AReplacedSongOrOneWithoutARenderedSoundIsSynthesisedLive) {
  struct Case {
    const char* name;
    void (*change)(const fs::path& dir);
  };
  const Case cases[] = {
      // Another song under this name: its bytes are not the ones the sound was rendered from.
      {"replaced",
       [](const fs::path& dir) {
         fs::copy_file(fs::path(KVZ_SOUND_DIR) / "Country.mid", dir / "song.mid", fs::copy_options::overwrite_existing);
       }},
      {"no rendered sound", [](const fs::path& dir) { fs::remove(dir / "song.ogg"); }},
      // A rendered file that is no Ogg stream at all.
      {"damaged rendered sound", [](const fs::path& dir) { std::ofstream(dir / "song.ogg") << "OggS but not"; }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.change(dir_);
    SongPlayer player(Module(), AudioSystem::kSoundFont, kRate);
    ASSERT_TRUE(player.Open(Song())) << c.name;
    EXPECT_TRUE(player.live()) << c.name;
    EXPECT_GT(LoudestOfASecond(player), 1000) << c.name << ": the live synthesiser is heard";
  }
}

// Paused in the middle of a note, the song dies away over its fade instead of stopping where it stands, and
// played on from there it rises from a whisper: either cut would step by the wave's whole height.
TEST_F(SongFolder, APauseDiesAwayAndPlayingOnRisesFromAWhisper) {
  SongPlayer player(Module(), AudioSystem::kSoundFont, kRate);
  ASSERT_TRUE(player.Open(Song()));
  const auto render = [&player](int frames) {
    std::vector<std::int16_t> pcm(2 * static_cast<std::size_t>(frames));
    player.Render(pcm.data(), frames);
    return pcm;
  };
  const auto loudest = [](const std::vector<std::int16_t>& pcm, int from, int to) {
    int most = 0;
    for (int i = 2 * from; i < 2 * to; ++i) most = std::max(most, std::abs(int(pcm[static_cast<std::size_t>(i)])));
    return most;
  };
  constexpr int kFade = SongPlayer::kFadeFrames;
  player.Play();
  // 0.6 s in: the test song's notes are a quarter of a second apart, so this is inside one, not at its start.
  const std::vector<std::int16_t> before = render(kRate * 6 / 10);
  const int sounding = loudest(before, kRate * 55 / 100, kRate * 6 / 10);
  ASSERT_GT(sounding, 1000) << "a note sounds where the pause comes";

  player.Pause();
  const std::vector<std::int16_t> after_pause = render(2 * kFade);
  EXPECT_LE(loudest(after_pause, kFade - kFade / 10, kFade), sounding / 10) << "the pause cut the song";
  EXPECT_EQ(loudest(after_pause, kFade, 2 * kFade), 0) << "the song went on after its fade";

  player.Play();
  const std::vector<std::int16_t> played_on = render(4 * kFade);
  const int full = loudest(played_on, kFade, 4 * kFade);
  ASSERT_GT(full, 1000) << "the song played on";
  EXPECT_LE(loudest(played_on, 0, kFade / 20), full / 10) << "playing on started at full loudness";
}

TEST_F(SongFolder, ABrokenSongIsSilence) {
  // A MIDI header and nothing a player can read after it.
  const std::string broken("MThd\0\0\0\6\0\1\0\1\0\x60MTrk garbage", 26);
  std::ofstream(Song(), std::ios::binary | std::ios::trunc) << broken;
  SongPlayer player(Module(), AudioSystem::kSoundFont, kRate);
  player.Open(Song());
  // Nothing but the synthesiser's dither, a step of one.
  EXPECT_LE(LoudestOfASecond(player), 1);
  std::ofstream(Song(), std::ios::binary | std::ios::trunc) << "not a song";
  EXPECT_FALSE(player.Open(Song()));
  EXPECT_EQ(LoudestOfASecond(player), 0);
}

TEST_F(SongFolder, WithoutTheModuleAReplacedSongIsSilenceWithOneLineOnStderr) {
  fs::copy_file(fs::path(KVZ_SOUND_DIR) / "Country.mid", dir_ / "song.mid", fs::copy_options::overwrite_existing);
  SongPlayer player((dir_ / kLiveSynthModule).string(), AudioSystem::kSoundFont, kRate);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(player.Open(Song()));
  EXPECT_FALSE(player.Open(Song()));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("kavolenz: "), std::string::npos) << said;
  EXPECT_EQ(LoudestOfASecond(player), 0);
  // A rendered song still streams.
  fs::copy_file(KVZ_TEST_SONG, Song(), fs::copy_options::overwrite_existing);
  ASSERT_TRUE(player.Open(Song()));
  EXPECT_FALSE(player.live());
}

}  // namespace
}  // namespace kvz
