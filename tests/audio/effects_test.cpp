// The effect table and the rule that turns a requested path into a wave file.
#include "audio/effects.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kvz {
namespace {

struct EffectCase {
  const char* name;
  const char* file;
};

TEST(EffectTable, LooksNamesUpInAnyMixOfCapitalsButTrimsNothing) {
  const EffectCase cases[] = {
      {"Touch", "touch.wav"},
      {"touch", "touch.wav"},
      {"TOUCH", "touch.wav"},
      {"tOuCh", "touch.wav"},
      {"Del", "delete.wav"},
      {"Fall", "fall.wav"},
      {"safe", "safe.wav"},
      {"out", "bomb.wav"},
      {"gameover", "gameover.wav"},
      {"GameOver", "gameover.wav"},
      {"Title", "KavolenZ.wav"},
      // Not in the table: spaces are not trimmed, file names and near misses are no effect names.
      {" touch", ""},
      {"touch ", ""},
      {"", ""},
      {"delete", ""},
      {"touch.wav", ""},
      {"titl", ""},
      // The bomb's wave is asked for by its path, so its file's stem is no effect name.
      {"bomb", ""},
      {"t\xc3\xb6uch", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EffectFileName(c.name), c.file) << "name \"" << c.name << '"';
}

TEST(EffectTable, AnUnknownNameAsksForTheDirectoryAndASlashAlone) {
  EXPECT_EQ(EffectPath("/opt/kvz", "Touch"), "/opt/kvz/touch.wav");
  EXPECT_EQ(EffectPath("/opt/kvz", "Title"), "/opt/kvz/KavolenZ.wav");
  EXPECT_EQ(EffectPath("/opt/kvz", "nothing"), "/opt/kvz/");
}

class WavePath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"bomb.wav", "plain", "song.mid"}) std::ofstream(dir_ / file) << "x";
  }
  std::string At(const std::string& name) const { return dir_.string() + "/" + name; }

  const kvz::testing::TempDir scratch_;
  const std::filesystem::path dir_ = scratch_.path();
};

TEST_F(WavePath, APathNamingAFileIsOpenedAsItIs) {
  EXPECT_EQ(WaveFileFor(At("bomb.wav")), At("bomb.wav"));
  EXPECT_EQ(WaveFileFor(At("plain")), At("plain"));
}

TEST_F(WavePath, AMissingNameWithoutExtensionIsTriedWithWav) {
  // The game over's waiting request names "bomb" alone.
  EXPECT_EQ(WaveFileFor(At("bomb")), At("bomb.wav"));
}

TEST_F(WavePath, NothingIsPlayedForTheDirectoryOrAMissingFile) {
  EXPECT_EQ(WaveFileFor(At("")), "");
  EXPECT_EQ(WaveFileFor(dir_.string()), "");
  EXPECT_EQ(WaveFileFor(At("missing.wav")), "");
  EXPECT_EQ(WaveFileFor(At("missing")), "");
  // An extension of its own is never replaced or completed.
  EXPECT_EQ(WaveFileFor(At("bomb.mp3")), "");
  EXPECT_EQ(WaveFileFor(At("song")), "");
}

}  // namespace
}  // namespace kvz
