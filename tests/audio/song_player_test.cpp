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

namespace kvz {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = AudioSystem::kSampleRate;

std::string Module() { return (fs::path(KVZ_SOUND_DIR) / kLiveSynthModule).string(); }

class SongFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("kvz-songs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fs::copy_file(KVZ_TEST_SONG, Song(), fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(KVZ_TEST_SONG).replace_extension(".ogg"), dir_ / "song.ogg",
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir_); }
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

  fs::path dir_;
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
