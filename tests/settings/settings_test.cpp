// The options file: what any file loads as, that a file the game cannot use is left alone, the atomic
// save, and what reaches the file when the player changes an option during a run with overrides.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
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
  overrides.values[OptionIndex(&Settings::music)] = false;
  overrides.values[OptionIndex(&Settings::scale)] = 2;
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
  overrides.values[OptionIndex(&Settings::effects)] = false;
  SettingsStore store(path, Settings{}, overrides);
  // Effects were off for this run only; turning them on again matches the saved value.
  EXPECT_EQ(store.Change([](Settings& s) { s.effects = true; }), "");
  EXPECT_TRUE(store.in_force().effects);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// What the file holds after the player changes one option: the lines of that option and nothing else.
struct EditCase {
  const char* title;
  std::optional<std::string> before;  // the file's bytes; none for no file
  Settings saved_at_start;            // what this run loaded
  void (*change)(Settings&);
  std::string after;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.title; }

class AnOptionChange : public ::testing::TestWithParam<EditCase> {};

TEST_P(AnOptionChange, EditsOnlyTheLinesOfThatOption) {
  const EditCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("kavolenz.conf");
  if (c.before) dir.Write("kavolenz.conf", *c.before);
  SettingsStore store(path, c.saved_at_start, {});
  EXPECT_EQ(store.Change(c.change), "");
  EXPECT_EQ(dir.Read("kavolenz.conf"), c.after);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"kavolenz.conf"});
}

INSTANTIATE_TEST_SUITE_P(
    Files, AnOptionChange,
    ::testing::Values(
        EditCase{"comments, blank lines and unknown keys stay byte for byte",
                 "# mine\n\nfuture_option = for a later version\nmusic=on\n# the end\n", Settings{},
                 [](Settings& s) { s.music = false; },
                 "# mine\n\nfuture_option = for a later version\nmusic=off\n# the end\n"},
        EditCase{"the spaces and the CR LF around a value stay", "  scale = 2 \r\neffects=off\r\n",
                 Settings{true, false, false, 2}, [](Settings& s) { s.scale = 3; }, "  scale = 3 \r\neffects=off\r\n"},
        EditCase{"an option the file lacks is added at its end", "# only a comment", Settings{},
                 [](Settings& s) { s.effects = false; }, "# only a comment\neffects=off\n"},
        EditCase{"an added line ends as the file's lines do", "music=on\r\n", Settings{},
                 [](Settings& s) { s.scale = 2; }, "music=on\r\nscale=2\r\n"},
        EditCase{"every line of a repeated key changes", "music=on\n#x\nmusic=on\n", Settings{},
                 [](Settings& s) { s.music = false; }, "music=off\n#x\nmusic=off\n"},
        // Another copy turned the music off since this one started: only this run's own change is written.
        EditCase{"an option another copy changed meanwhile is kept", "music=off\neffects=on\n", Settings{},
                 [](Settings& s) { s.effects = false; }, "music=off\neffects=off\n"},
        EditCase{"no file: the whole file is written", std::nullopt, Settings{},
                 [](Settings& s) { s.pause_on_focus_loss = true; }, SettingsFileText(Settings{true, true, true, 1})}));

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(AnOptionChange, KeepsTheModeAndOwnerOfTheFile) {
  TempDir dir;
  dir.Write("kavolenz.conf", "music=on\n");
  ::chmod(dir.File("kavolenz.conf").c_str(), 0600);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.File("kavolenz.conf").c_str(), 65534, 65534), 0);
  }
  SettingsStore store(dir.File("kavolenz.conf"), Settings{}, {});
  EXPECT_EQ(store.Change([](Settings& s) { s.music = false; }), "");
  EXPECT_EQ(dir.Read("kavolenz.conf"), "music=off\n");
  EXPECT_EQ(ModeOf(dir.File("kavolenz.conf")), 0600U);
  if (root) {
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("kavolenz.conf").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534U);
    EXPECT_EQ(info.st_gid, 65534U);
  }
}

// Dotfile managers keep the real file elsewhere and link it: the link stays, the file it leads to changes.
TEST(AnOptionChange, ThroughALinkChangesTheLinkedFileAndKeepsTheLink) {
  TempDir dir, store_folder;
  store_folder.Write("kavolenz.conf", "# managed\nmusic=on\n");
  std::filesystem::create_symlink(store_folder.File("kavolenz.conf"), dir.File("kavolenz.conf"));
  SettingsStore store(dir.File("kavolenz.conf"), Settings{}, {});
  EXPECT_EQ(store.Change([](Settings& s) { s.music = false; }), "");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("kavolenz.conf")));
  EXPECT_EQ(store_folder.Read("kavolenz.conf"), "# managed\nmusic=off\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"kavolenz.conf"});
  EXPECT_EQ(store_folder.Names(), std::vector<std::string>{"kavolenz.conf"});
}

// A file found unusable at the start is the player's to mend: the change holds for the run, the file is
// not written, and the reason is one line.
TEST(AnOptionChange, LeavesAFileFoundUnusableAtTheStart) {
  TempDir dir;
  const std::string path = dir.File("kavolenz.conf");
  dir.Write("kavolenz.conf", "# mine\nscale=9\n");
  const LoadedSettings loaded = LoadSettings(path);
  ASSERT_NE(loaded.problem, "");
  SettingsStore store(path, loaded.settings, {}, loaded.problem);
  const std::string problem = store.Change([](Settings& s) { s.music = false; });
  EXPECT_NE(problem, "");
  EXPECT_EQ(problem.find('\n'), std::string::npos);
  EXPECT_FALSE(store.in_force().music) << "the change holds for this run";
  EXPECT_EQ(dir.Read("kavolenz.conf"), "# mine\nscale=9\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"kavolenz.conf"});
}

// Found usable at the start but spoiled, replaced by something else or made read-only since: not written.
TEST(AnOptionChange, LeavesAFileThatBecameUnusableOrReadOnly) {
  struct Case {
    const char* title;
    void (*spoil)(const TempDir& dir);
  };
  for (const Case& c : {
           Case{"hand-edited into a bad value", [](const TempDir& d) { d.Write("kavolenz.conf", "music=maybe\n"); }},
           Case{"a FIFO now",
                [](const TempDir& d) {
                  std::filesystem::remove(d.File("kavolenz.conf"));
                  ::mkfifo(d.File("kavolenz.conf").c_str(), 0644);
                }},
       }) {
    TempDir dir;
    dir.Write("kavolenz.conf", "music=on\n");
    SettingsStore store(dir.File("kavolenz.conf"), Settings{}, {});
    c.spoil(dir);
    struct stat before {};
    ::lstat(dir.File("kavolenz.conf").c_str(), &before);
    EXPECT_NE(store.Change([](Settings& s) { s.effects = false; }), "") << c.title;
    struct stat after {};
    ::lstat(dir.File("kavolenz.conf").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.title;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"kavolenz.conf"}) << c.title;
  }

  // Read-only to the player (as "nobody", since root may write anything).
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  dir.Write("kavolenz.conf", "music=on\n");
  ::chmod(dir.File("kavolenz.conf").c_str(), 0444);
  EXPECT_EXIT(
      {
        if (!testing::ActAsOrdinaryUser()) std::_Exit(2);
        SettingsStore store(dir.File("kavolenz.conf"), Settings{}, {});
        std::_Exit(store.Change([](Settings& s) { s.music = false; }).empty() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("kavolenz.conf"), "music=on\n");
}

// A save killed between writing its temporary file and renaming it leaves "kavolenz.conf.XXXXXX"; the
// load at the next start removes those older than a minute, beside the file and beside a linked target.
TEST(SettingsFile, LoadRemovesOnlyStaleTemporaryFilesOfASave) {
  TempDir dir, store_folder;
  store_folder.Write("real.conf", "music=off\n");
  std::filesystem::create_symlink(store_folder.File("real.conf"), dir.File("kavolenz.conf"));
  const auto old = [](const std::string& path) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 120;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  };
  for (const char* name :
       {"kavolenz.conf.a1B2c3", "kavolenz.conf.fresh1", "kavolenz.conf.toolong", "other.conf.abcdef"}) {
    dir.Write(name, "x");
    if (std::string(name) != "kavolenz.conf.fresh1") old(dir.File(name));
  }
  store_folder.Write("real.conf.Zz9999", "x");
  old(store_folder.File("real.conf.Zz9999"));

  EXPECT_FALSE(LoadSettings(dir.File("kavolenz.conf")).settings.music);
  auto names = dir.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kavolenz.conf", "kavolenz.conf.fresh1", "kavolenz.conf.toolong",
                                             "other.conf.abcdef"}));
  EXPECT_EQ(store_folder.Names(), std::vector<std::string>{"real.conf"});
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
