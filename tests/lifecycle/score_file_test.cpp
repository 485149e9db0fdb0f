// The high-score file: what any file content loads as, the bytes a save writes, and the failures it survives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "high_name.h"
#include "ini_score_file.h"
#include "test_support.h"

namespace kvz {
namespace {

using testing::LifecycleRig;
using testing::TempDir;

const std::string kDefaultFile = "[KvZ.INI]\r\n\r\nScore=65535\r\nName=KvZ\r\n";
const std::string kReplacement = "\xEF\xBF\xBD";

struct LoadCase {
  const char* title;
  std::string content;
  std::int32_t high_point;
  std::string high_name;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.title; }

class LoadingAFile : public ::testing::TestWithParam<LoadCase> {};

// Loads through the window's load, so the captions are checked along with the values.
TEST_P(LoadingAFile, GivesTheValuesAndCaptionsWithoutTrailingSpace) {
  const LoadCase& c = GetParam();
  TempDir dir;
  dir.Write("KvZ.INI", c.content);
  LifecycleRig rig(dir.path());
  rig.lifecycle.Load();

  EXPECT_EQ(rig.state.HighPoint, c.high_point);
  EXPECT_EQ(rig.state.HighName, c.high_name);
  const auto log = rig.TakeLog();
  ASSERT_GE(log.size(), 2U);
  EXPECT_EQ(log[0], "caption lblHighIndex \"High Score(" + c.high_name + "):\"");
  EXPECT_EQ(log[1], "caption lblHighPoint \"" + std::to_string(c.high_point) + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Contents, LoadingAFile,
    ::testing::Values(
        LoadCase{"the file a first run writes", kDefaultFile, 65535, "KvZ"},
        LoadCase{"an empty file keeps the values from before the load", "", 0, "   "},
        LoadCase{"a file without a name line keeps the name", "Score=5\r\n", 5, "   "},
        LoadCase{"keys ignore case and spaces around them", "  SCORE = 100 \r\n NaMe\t=x\r\n", 100, "   "},
        LoadCase{"a long name is cut to three characters", "NAME = Alexander\r\n", 0, "Ale"},
        LoadCase{"a leading space is trimmed before padding", "Name= AB\r\n", 0, "AB "},
        LoadCase{"a short name is padded", "Name=A\r\n", 0, "A  "},
        LoadCase{"three spaces load as three spaces", "Name=   \r\n", 0, "   "},
        LoadCase{"spaces inside the first three characters stay", "Name=A  B\r\n", 0, "A  "},
        LoadCase{"a score beyond int32 is ignored", "Score=7\r\nScore=2147483648\r\n", 7, "   "},
        LoadCase{"the int32 extremes load", "Score=2147483647\r\n", 2147483647, "   "},
        LoadCase{"the most negative int32 loads", "Score=-2147483648\r\n", -2147483647 - 1, "   "},
        LoadCase{"a score of letters is ignored", "Score=9\r\nScore=abc\r\n", 9, "   "},
        LoadCase{"an empty score is ignored", "Score=9\r\nScore=\r\nScore=  \r\n", 9, "   "},
        LoadCase{"a score with a space inside is ignored", "Score=9\r\nScore=1 2\r\n", 9, "   "},
        LoadCase{"a lone sign is ignored", "Score=9\r\nScore=-\r\n", 9, "   "},
        LoadCase{"leading zeros and a sign are read", "Score=+000000000000000000000042\r\n", 42, "   "},
        LoadCase{"the last line of a key wins", "Score=1\r\nName=AAA\r\nscore=2\r\nname=BBB\r\n", 2, "BBB"},
        LoadCase{"lines ended by CR alone", "Score=7\rName=Bob\r", 7, "Bob"},
        LoadCase{"lines ended by LF alone", "Score=8\nName=Sue\n", 8, "Sue"},
        LoadCase{"no line end after the last line", "Score=9\r\nName=Ann", 9, "Ann"},
        LoadCase{"a value may hold the equals sign", "Name=A=B\r\n", 0, "A=B"},
        LoadCase{"a line that begins with the equals sign is ignored", "=Score=5\r\nScore==5\r\n", 0, "   "},
        LoadCase{"a NUL inside a key spoils only that line", std::string("Sc\0ore=5\r\nScore=6\r\n", 19), 6, "   "},
        LoadCase{"a NUL in the name is one character", std::string("Name=A\0B\r\n", 10), 0, std::string("A\0B", 3)},
        LoadCase{"UTF-8 names count characters", "Name=\xC3\xA9l\xC3\xA8ve\r\n", 0, "\xC3\xA9l\xC3\xA8"},
        LoadCase{"a four-byte character is one character", "Name=\xF0\x9F\x98\x80\r\n", 0, "\xF0\x9F\x98\x80  "},
        LoadCase{"invalid bytes count as one replacement each", "Name=\xFF\xFEXY\r\n", 0,
                 kReplacement + kReplacement + "X"},
        LoadCase{"a character cut by the line end is one replacement", "Name=A\xE2\x82\r\n", 0,
                 "A" + kReplacement + " "},
        LoadCase{"overlong and surrogate forms are replaced", "Name=\xC0\xAF\xED\xA0\x80\r\n", 0,
                 kReplacement + kReplacement + kReplacement}));

TEST(HighScoreFile, MissingFileLoadsTheDefaultsWithATrailingSpace) {
  TempDir dir;
  LifecycleRig rig(dir.path());
  rig.lifecycle.Load();
  EXPECT_EQ(rig.state.HighPoint, 65535);
  EXPECT_EQ(rig.state.HighName, "KvZ");
  EXPECT_EQ(rig.TakeLog(), (std::vector<std::string>{"caption lblHighIndex \"High Score(KvZ):\"",
                                                     "caption lblHighPoint \"65535 \"", "title", "sound Title"}));
}

TEST(HighScoreFile, DirectoryInPlaceOfTheFileCountsAsMissing) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("KvZ.INI"));
  std::int32_t point = 3;
  std::string name = "abc";
  EXPECT_FALSE(IniScoreFile(dir.File("KvZ.INI")).Load(point, name));
  EXPECT_EQ(point, 3);
  EXPECT_EQ(name, "abc");
}

// As root chmod stops nothing, so the load runs in a child that has dropped to the "nobody" user.
TEST(HighScoreFile, UnreadableFileCountsAsMissing) {
  TempDir dir;
  dir.Write("KvZ.INI", kDefaultFile);
  ::chmod(dir.File("KvZ.INI").c_str(), 0);
  EXPECT_EXIT(
      {
        std::int32_t point = 3;
        std::string name = "abc";
        if (!testing::ActAsOrdinaryUser()) std::_Exit(2);
        const bool loaded = IniScoreFile(dir.File("KvZ.INI")).Load(point, name);
        std::_Exit(!loaded && point == 3 && name == "abc" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

long MaxResidentKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Writes `repeat` copies of `filler` between `head` and `tail` without holding the file in memory.
void WriteLarge(const std::string& path, const std::string& head, const std::string& filler, int repeat,
                const std::string& tail) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  for (int i = 0; i < repeat; ++i) out << filler;
  out << tail;
}

TEST(HighScoreFile, HugeFileAndHugeLineLoadInBoundedMemory) {
  TempDir dir;
  const std::string block(1 << 20, '0');
  const long before = MaxResidentKilobytes();

  // A 10 MB line of leading zeros is still the number at its end.
  WriteLarge(dir.File("KvZ.INI"), "Score=", block, 10, "7\r\nName=Zed\r\n");
  std::int32_t point = 0;
  std::string name = "   ";
  ASSERT_TRUE(IniScoreFile(dir.File("KvZ.INI")).Load(point, name));
  EXPECT_EQ(point, 7);
  EXPECT_EQ(name, "Zed");

  // 100 MB: a name line of that length keeps its first three characters; the lines after it still count.
  const std::string letters(1 << 20, 'q');
  WriteLarge(dir.File("KvZ.INI"), "Score=1\nName=Max", letters, 100, "\nScore=99\n");
  ASSERT_TRUE(IniScoreFile(dir.File("KvZ.INI")).Load(point, name));
  EXPECT_EQ(point, 99);
  EXPECT_EQ(name, "Max");

  // The two 1 MB strings above are the test's own; the loads may add little beyond them.
  EXPECT_LT(MaxResidentKilobytes() - before, 8 * 1024);
}

TEST(HighScoreFile, ParserGivesTheSameResultForAnySplitOfTheBytes) {
  const std::string content = "x=1\r\nSCORE = -0042\rName=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80Z\nother=Score=3";
  HighScoreParser whole;
  whole.Feed(content.data(), content.size());
  whole.Finish();
  ASSERT_TRUE(whole.has_score());
  EXPECT_EQ(whole.score(), -42);
  EXPECT_EQ(whole.name(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  for (std::size_t split = 1; split < content.size(); ++split) {
    HighScoreParser pieces;
    pieces.Feed(content.data(), split);
    pieces.Feed(content.data() + split, content.size() - split);
    pieces.Finish();
    EXPECT_EQ(pieces.score(), whole.score()) << "split at " << split;
    EXPECT_EQ(pieces.name(), whole.name()) << "split at " << split;
  }
}

TEST(HighScoreFile, SaveWritesTheFourLinesExactly) {
  TempDir dir;
  IniScoreFile file(dir.File("KvZ.INI"));
  file.Save(65535, "KvZ");
  EXPECT_EQ(dir.Read("KvZ.INI"), kDefaultFile);
  EXPECT_EQ(dir.Read("KvZ.INI").size(), 36U);

  // Only the file and the save's lock file are left: the temporary one was renamed over the file.
  auto names = dir.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KvZ.INI", "KvZ.INI.lock"}));

  // (A lower score would not replace the record above: the file of a fresh folder takes it.)
  TempDir other;
  IniScoreFile(other.File("KvZ.INI")).Save(-5, "A  ");
  EXPECT_EQ(other.Read("KvZ.INI"), "[KvZ.INI]\r\n\r\nScore=-5\r\nName=A  \r\n");
}

TEST(HighScoreFile, SavedValuesLoadBackWithTheLeadingSpaceMovedToTheEnd) {
  struct RoundTrip {
    std::string saved, loaded;
  };
  for (const RoundTrip& c : {RoundTrip{"KvZ", "KvZ"}, RoundTrip{"AB ", "AB "}, RoundTrip{" AB", "AB "},
                             RoundTrip{"   ", "   "}, RoundTrip{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}}) {
    TempDir dir;
    IniScoreFile file(dir.File("KvZ.INI"));
    file.Save(123456, c.saved);
    std::int32_t point = 0;
    std::string name = "xyz";
    ASSERT_TRUE(file.Load(point, name));
    EXPECT_EQ(point, 123456);
    EXPECT_EQ(name, c.loaded) << "saved \"" << c.saved << "\"";
  }
}

// Saves in a process whose files cannot grow beyond `bytes`, then ends it.
void SaveWithFileSizeLimit(const std::string& path, rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the process
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  IniScoreFile(path).Save(99999, "New");
  std::_Exit(0);
}

// A write that fails half-way (here the file-size limit of a child process) must leave the old file whole.
TEST(HighScoreFile, FailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  dir.Write("KvZ.INI", kDefaultFile);
  EXPECT_EXIT(SaveWithFileSizeLimit(dir.File("KvZ.INI"), 10), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("KvZ.INI"), kDefaultFile);
  std::filesystem::remove(dir.File("KvZ.INI.lock"));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"KvZ.INI"}) << "a temporary file was left";
}

TEST(HighScoreFile, SaveOverADirectoryOrIntoAMissingDirectoryChangesNothing) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("KvZ.INI"));
  IniScoreFile(dir.File("KvZ.INI")).Save(1, "abc");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("KvZ.INI")));
  std::filesystem::remove(dir.File("KvZ.INI.lock"));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"KvZ.INI"}) << "a temporary file was left";

  IniScoreFile(dir.File("missing/KvZ.INI")).Save(1, "abc");
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// The unwritable directory is made real by dropping root in a child process.
TEST(HighScoreFile, SaveIntoAnUnwritableDirectoryIsSkippedSilently) {
  TempDir dir;
  dir.Write("KvZ.INI", kDefaultFile);
  // The file itself may be written, so the save gets as far as the directory.
  ::chmod(dir.File("KvZ.INI").c_str(), 0666);
  EXPECT_EXIT(
      {
        if (!testing::ActAsOrdinaryUser()) std::_Exit(2);
        IniScoreFile(dir.File("KvZ.INI")).Save(99999, "abc");
        std::_Exit(DirectoryWritable(dir.path()) ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("KvZ.INI"), kDefaultFile);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"KvZ.INI"});
}

// Makes `path` belong to "nobody" when the test runs as root, so the child that drops to that user owns it.
void GiveToOrdinaryUser(const std::string& path) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
  }
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// What a plain "open for writing" would do decides: a file the player may not write stays as it was, one
// the player may write is replaced and keeps its mode. Run as "nobody" in a folder anyone may write.
TEST(HighScoreFile, SaveKeepsThePermissionsOfAPlainWrite) {
  struct Case {
    mode_t mode;
    bool owned;  // by the user who saves
    bool saved;
  };
  for (const Case& c : {Case{0644, true, true}, Case{0600, true, true}, Case{0664, true, true}, Case{0444, true, false},
                        Case{0000, true, false}, Case{0644, false, false}, Case{0600, false, false}}) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    dir.Write("KvZ.INI", kDefaultFile);
    if (c.owned) GiveToOrdinaryUser(dir.File("KvZ.INI"));
    ::chmod(dir.File("KvZ.INI").c_str(), c.mode);
    EXPECT_EXIT(
        {
          if (!testing::ActAsOrdinaryUser()) std::_Exit(2);
          IniScoreFile(dir.File("KvZ.INI")).Save(99999, "New");
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string expected = c.saved ? HighScoreFileText(99999, "New") : kDefaultFile;
    EXPECT_EQ(ModeOf(dir.File("KvZ.INI")), c.mode) << "mode " << std::oct << c.mode;
    EXPECT_EQ(dir.Read("KvZ.INI"), expected) << "mode " << std::oct << c.mode << (c.owned ? " owned" : " foreign");
    // An unwritable file is left before the lock is taken: nothing at all is added beside it.
    if (!c.saved) {
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"KvZ.INI"});
    }
  }
}

// Root may write any file; the replaced file still keeps its mode and its owner, as a rewrite would.
TEST(HighScoreFile, SaveAsRootKeepsTheOwnerAndModeOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  TempDir dir;
  dir.Write("KvZ.INI", kDefaultFile);
  GiveToOrdinaryUser(dir.File("KvZ.INI"));
  ::chmod(dir.File("KvZ.INI").c_str(), 0444);
  IniScoreFile(dir.File("KvZ.INI")).Save(70000, "Roo");
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(70000, "Roo"));
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("KvZ.INI").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444U);
  EXPECT_EQ(info.st_uid, 65534U);
  EXPECT_EQ(info.st_gid, 65534U);
}

// A shared folder must not be able to send the save elsewhere: the link itself is replaced by the file.
TEST(HighScoreFile, SaveReplacesALinkInsteadOfWritingThroughIt) {
  TempDir dir, elsewhere;
  elsewhere.Write("target", "precious");
  std::filesystem::create_symlink(elsewhere.File("target"), dir.File("KvZ.INI"));
  IniScoreFile(dir.File("KvZ.INI")).Save(99, "New");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.File("KvZ.INI")));
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(99, "New"));
  EXPECT_EQ(elsewhere.Read("target"), "precious");

  // A dangling link is replaced the same way and creates nothing where it pointed.
  std::filesystem::remove(dir.File("KvZ.INI"));
  std::filesystem::create_symlink(elsewhere.File("missing"), dir.File("KvZ.INI"));
  IniScoreFile(dir.File("KvZ.INI")).Save(98, "Two");
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(98, "Two"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("missing")));
}

// Sets the modification time of `path` (not of what a link points to) to `age` ago.
void MakeOld(const std::string& path, std::chrono::seconds age) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - age.count();
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A save killed before its rename leaves "KvZ.INI.XXXXXX"; the next load removes those older than a minute,
// and only those.
TEST(HighScoreFile, LoadRemovesOnlyStaleTemporaryFilesOfASave) {
  TempDir dir, elsewhere;
  dir.Write("KvZ.INI", kDefaultFile);
  for (const char* name : {"KvZ.INI.a1B2c3", "KvZ.INI.Zz9999", "KvZ.INI.fresh1", "KvZ.INI.lock", "KvZ.INI.toolong",
                           "KvZ.INI.ab-cde", "other.INI.abcdef", "KvZ.INIXabcdef"}) {
    dir.Write(name, "x");
  }
  std::filesystem::create_directory(dir.File("KvZ.INI.dir123"));
  elsewhere.Write("target", "x");
  std::filesystem::create_symlink(elsewhere.File("target"), dir.File("KvZ.INI.link12"));
  for (const auto& name : dir.Names()) {
    if (name != "KvZ.INI.fresh1") MakeOld(dir.File(name), std::chrono::seconds(120));
  }

  std::int32_t point = 0;
  std::string name;
  ASSERT_TRUE(IniScoreFile(dir.File("KvZ.INI")).Load(point, name));
  EXPECT_EQ(point, 65535);
  auto names = dir.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"KvZ.INI", "KvZ.INI.ab-cde", "KvZ.INI.dir123", "KvZ.INI.fresh1", "KvZ.INI.link12",
                                      "KvZ.INI.lock", "KvZ.INI.toolong", "KvZ.INIXabcdef", "other.INI.abcdef"}));
  EXPECT_EQ(elsewhere.Read("target"), "x");
}

class ScoreFileLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value == nullptr ? std::optional<std::string>() : std::string(value));
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ScoreFileLocationTest, IsBesideAPortableProgramWhenThatDirectoryIsWritable) {
  TempDir program;
  const ScoreFilePlace place = ScoreFileLocation(program.path(), false, [](const std::string&) { return true; });
  EXPECT_EQ(place.path, program.path() + "/KvZ.INI");
  EXPECT_EQ(place.read_fallback, "");
  // The real check, for a directory we made ourselves.
  EXPECT_EQ(ScoreFileLocation(program.path(), false).path, program.path() + "/KvZ.INI");
}

// The "writable?" check is injected, since root may write anywhere.
TEST_F(ScoreFileLocationTest, FallsBackToTheUserDataDirectoryAndCreatesIt) {
  TempDir program, data, home;
  const auto read_only = [](const std::string&) { return false; };

  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  EXPECT_EQ(ScoreFileLocation(program.path(), false, read_only).path, data.path() + "/kavolenz/KvZ.INI");
  EXPECT_TRUE(std::filesystem::is_directory(data.path() + "/kavolenz"));

  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", home.path().c_str(), 1);
  const std::string location = ScoreFileLocation(program.path(), false, read_only).path;
  EXPECT_EQ(location, home.path() + "/.local/share/kavolenz/KvZ.INI");

  // Same name, same bytes as beside the program.
  IniScoreFile(location).Save(65535, "KvZ");
  EXPECT_EQ(home.Read(".local/share/kavolenz/KvZ.INI"), kDefaultFile);
}

// An installed copy run as root could write its install folder; it must still keep the record at home.
TEST_F(ScoreFileLocationTest, IsAlwaysInTheUserDataDirectoryForAnInstalledCopy) {
  TempDir program, data;
  program.Write("KvZ.INI", kDefaultFile);
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  const ScoreFilePlace place = ScoreFileLocation(program.path(), true, [](const std::string&) { return true; });
  EXPECT_EQ(place.path, data.path() + "/kavolenz/KvZ.INI");
  EXPECT_EQ(place.read_fallback, "") << "an installed copy never reads its install folder";

  // With no home at all it keeps the record in memory: nothing read, nothing written anywhere.
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  const ScoreFilePlace nowhere = ScoreFileLocation(program.path(), true);
  EXPECT_EQ(nowhere.path, "");
  IniScoreFile file(nowhere.path, nowhere.read_fallback);
  std::int32_t point = 3;
  std::string name = "abc";
  EXPECT_FALSE(file.Load(point, name));
  file.Save(99, "New");
  EXPECT_EQ(program.Names(), std::vector<std::string>{"KvZ.INI"});
  EXPECT_EQ(program.Read("KvZ.INI"), kDefaultFile);
}

// A portable copy in a read-only folder shows the record beside it until the user folder has its own.
TEST_F(ScoreFileLocationTest, ReadOnlyProgramFolderIsReadUntilTheUserFileExists) {
  TempDir program, data;
  program.Write("KvZ.INI", "Score=1234\r\nName=Bob\r\n");
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  const ScoreFilePlace place = ScoreFileLocation(program.path(), false, [](const std::string&) { return false; });
  EXPECT_EQ(place.read_fallback, program.path() + "/KvZ.INI");
  IniScoreFile file(place.path, place.read_fallback);

  std::int32_t point = 0;
  std::string name = "   ";
  ASSERT_TRUE(file.Load(point, name));
  EXPECT_EQ(point, 1234);
  EXPECT_EQ(name, "Bob");

  file.Save(5000, "Ann");
  EXPECT_EQ(data.Read("kavolenz/KvZ.INI"), HighScoreFileText(5000, "Ann"));
  EXPECT_EQ(program.Read("KvZ.INI"), "Score=1234\r\nName=Bob\r\n");
  ASSERT_TRUE(file.Load(point, name));
  EXPECT_EQ(point, 5000) << "once the user file exists it is the one read";
}

TEST(HighName, IsCutOrPaddedToThreeCharacters) {
  struct Case {
    std::string answer, name;
  };
  for (const Case& c : {Case{"", "   "}, Case{"A", "A  "}, Case{"Alexander", "Ale"}, Case{" x ", " x "},
                        Case{"\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB", "\xC3\xA9\xC3\xA8\xC3\xAA"},
                        Case{"\xFF", kReplacement + "  "}, Case{"ab\xE2\x82", "ab" + kReplacement}}) {
    EXPECT_EQ(FitHighName(c.answer), c.name) << "answer \"" << c.answer << "\"";
  }
}

}  // namespace
}  // namespace kvz
