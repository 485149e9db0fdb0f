// The options file: what any file loads as, that a file the game cannot use is left alone, the atomic
// save, and what reaches the file when the player changes an option during a run with overrides.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <vector>
#include "settings.h"
#include "test_support.h"

namespace kvz {
namespace {

using testing::TempDir;

TEST(SettingsFile, SavedOptionsLoadBackAndTheDefaultsAreTheGameAsItWas) {
  EXPECT_EQ(Settings{}, (Settings{true, true, false, 1}));
  TempDir dir;
  const std::string path = dir.File("kavolenz/kavolenz.conf");
  const Settings chosen{false, true, true, 3};
  // The folder is made on the way.
  ASSERT_EQ(SaveSettings(path, chosen), "");
  const LoadedSettings loaded = LoadSettings(path);
  EXPECT_EQ(loaded.settings, chosen);
  EXPECT_EQ(loaded.problem, "");
  // Only the file itself is left: the temporary one was renamed over it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("kavolenz")))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"kavolenz.conf"});
}

TEST(SettingsFile, AMissingFileGivesTheDefaultsWithoutAWord) {
  TempDir dir;
  const LoadedSettings loaded = LoadSettings(dir.File("kavolenz.conf"));
  EXPECT_EQ(loaded.settings, Settings{});
  EXPECT_EQ(loaded.problem, "");
  EXPECT_FALSE(std::filesystem::exists(dir.File("kavolenz.conf")));
}

TEST(SettingsFile, LinesInAnyOrderWithSpacesCommentsAndUnknownKeysAreRead) {
  const auto parsed = ParseSettings("# mine\r\n\n  scale = 2 \r\nfuture_option=whatever\neffects=off\n");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, (Settings{true, false, false, 2}));
}

struct BadFile {
  const char* title;
  // Makes the file (or what stands in its place) at `path`.
  void (*make)(const std::string& path);
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.title; }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class ABadSettingsFile : public ::testing::TestWithParam<BadFile> {};

// Whatever lies there: the defaults, one reason (the app prints it as one line), and the file as it was.
TEST_P(ABadSettingsFile, GivesTheDefaultsAndIsLeftUntouched) {
  TempDir dir;
  const std::string path = dir.File("kavolenz.conf");
  GetParam().make(path);
  struct stat before {};
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);
  const std::string bytes_before = S_ISREG(before.st_mode) ? dir.Read("kavolenz.conf") : "";

  const LoadedSettings loaded = LoadSettings(path);

  EXPECT_EQ(loaded.settings, Settings{});
  EXPECT_NE(loaded.problem, "");
  EXPECT_EQ(loaded.problem.find('\n'), std::string::npos);
  struct stat after {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  if (S_ISREG(before.st_mode)) {
    EXPECT_EQ(dir.Read("kavolenz.conf"), bytes_before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ABadSettingsFile,
    ::testing::Values(
        BadFile{"binary bytes",
                [](const std::string& p) {
                  WriteText(p, std::string("\x7F"
                                           "ELF\0\1\2music=off",
                                           15));
                }},
        BadFile{"a value of the wrong type", [](const std::string& p) { WriteText(p, "music=off\neffects=yes\n"); }},
        BadFile{"a size out of range", [](const std::string& p) { WriteText(p, "scale=4\n"); }},
        BadFile{"a size that is no number", [](const std::string& p) { WriteText(p, "scale=two\n"); }},
        BadFile{"a negative size", [](const std::string& p) { WriteText(p, "scale=-1\n"); }},
        BadFile{"a line without a key", [](const std::string& p) { WriteText(p, "music=off\nhello\n"); }},
        // Sparse: 50 MB on paper, nothing on the disk; the reader stops a byte past its limit.
        BadFile{"50 MB",
                [](const std::string& p) {
                  WriteText(p, "music=off\n");
                  std::filesystem::resize_file(p, 50U * 1024 * 1024);
                }},
        BadFile{"one byte too many",
                [](const std::string& p) {
                  WriteText(p, "music=off\n" + std::string(kMaxSettingsFileBytes - 10 + 1, '#'));
                }},
        BadFile{"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
        BadFile{"a FIFO, which must not hang the start", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }},
        BadFile{"a link to a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }}));

TEST(SettingsFile, AFileOfExactlyTheLimitIsStillRead) {
  TempDir dir;
  dir.Write("kavolenz.conf", "music=off\n" + std::string(kMaxSettingsFileBytes - 10, '#'));
  const LoadedSettings loaded = LoadSettings(dir.File("kavolenz.conf"));
  EXPECT_EQ(loaded.problem, "");
  EXPECT_FALSE(loaded.settings.music);
}

// As root chmod stops nothing, so the load runs in a child that has dropped to the "nobody" user.
TEST(SettingsFile, AnUnreadableFileGivesTheDefaultsAndAReason) {
  TempDir dir;
  dir.Write("kavolenz.conf", "music=off\n");
  ::chmod(dir.File("kavolenz.conf").c_str(), 0);
  EXPECT_EXIT(
      {
        if (!testing::ActAsOrdinaryUser()) std::_Exit(2);
        const LoadedSettings loaded = LoadSettings(dir.File("kavolenz.conf"));
        std::_Exit(loaded.settings == Settings{} && !loaded.problem.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("kavolenz.conf"), "music=off\n");
}

TEST(SettingsFile, ASaveThatCannotWriteSaysWhyAndLeavesNoTemporaryFile) {
  TempDir dir;
  // The folder's place is taken by a file.
  dir.Write("kavolenz", "not a folder");
  EXPECT_NE(SaveSettings(dir.File("kavolenz/kavolenz.conf"), Settings{}), "");
  // A directory where the file should be: the rename fails and the temporary file goes.
  std::filesystem::create_directory(dir.File("kavolenz.conf"));
  EXPECT_NE(SaveSettings(dir.File("kavolenz.conf"), Settings{}), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kavolenz", "kavolenz.conf"}));
}

TEST(SettingsStore, OverridesHoldForTheRunAndOnlyTheOptionThePlayerChangesIsSaved) {
  TempDir dir;
  const std::string path = dir.File("kavolenz.conf");
  SettingsOverrides overrides;
  overrides.music = false;
  overrides.scale = 2;
  SettingsStore store(path, Settings{true, true, false, 1}, overrides);
  EXPECT_EQ(store.in_force(), (Settings{false, true, false, 2}));
  // Nothing is written until the player changes something.
  EXPECT_FALSE(std::filesystem::exists(path));

  EXPECT_EQ(store.Change([](Settings& s) { s.effects = false; }), "");
  EXPECT_EQ(store.in_force(), (Settings{false, false, false, 2}));
  // The file has the player's change and not the run's overrides.
  EXPECT_EQ(LoadSettings(path).settings, (Settings{true, false, false, 1}));

  // Choosing the overridden option in the menu makes it the player's own.
  EXPECT_EQ(store.Change([](Settings& s) { s.scale = 2; }), "");
  EXPECT_EQ(LoadSettings(path).settings, (Settings{true, false, false, 2}));
}

TEST(SettingsStore, AChangeThatChangesNothingSavedWritesNothing) {
  TempDir dir;
  const std::string path = dir.File("kavolenz.conf");
  SettingsOverrides overrides;
  overrides.effects = false;
  SettingsStore store(path, Settings{}, overrides);
  // Effects were off for this run only; turning them on again matches the saved value.
  EXPECT_EQ(store.Change([](Settings& s) { s.effects = true; }), "");
  EXPECT_TRUE(store.in_force().effects);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SettingsFolder, FollowsXdgConfigHomeThenHome) {
  const std::string saved_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  ::setenv("HOME", "/home/p", 1);
  EXPECT_EQ(SettingsDirectory(), "/cfg/kavolenz");
  // A relative XDG_CONFIG_HOME is to be ignored.
  ::setenv("XDG_CONFIG_HOME", "cfg", 1);
  EXPECT_EQ(SettingsDirectory(), "/home/p/.config/kavolenz");
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(SettingsDirectory(), "");
  EXPECT_EQ(SettingsFilePath(""), "");
  EXPECT_NE(SaveSettings(SettingsFilePath(""), Settings{}), "");
  if (!saved_config.empty()) ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  if (!saved_home.empty()) ::setenv("HOME", saved_home.c_str(), 1);
  EXPECT_EQ(SettingsFilePath("/cfg/kavolenz"), "/cfg/kavolenz/kavolenz.conf");
}

}  // namespace
}  // namespace kvz
