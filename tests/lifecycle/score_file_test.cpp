// The high-score file: what any file content loads as, the bytes a save writes, and the failures it survives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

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
                                                     "caption lblHighPoint \"65535 \"", "title", "sound title"}));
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

  file.Save(-5, "A  ");
  EXPECT_EQ(dir.Read("KvZ.INI"), "[KvZ.INI]\r\n\r\nScore=-5\r\nName=A  \r\n");
  // Only the file itself is left: the temporary one was renamed over it.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"KvZ.INI"});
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
  ::signal(SIGXFSZ, SIG_IGN);   // the write then fails with EFBIG instead of killing the process
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  IniScoreFile(path).Save(99, "New");
  std::_Exit(0);
}

// A write that fails half-way (here the file-size limit of a child process) must leave the old file whole.
TEST(HighScoreFile, FailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  dir.Write("KvZ.INI", kDefaultFile);
  EXPECT_EXIT(SaveWithFileSizeLimit(dir.File("KvZ.INI"), 10), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("KvZ.INI"), kDefaultFile);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"KvZ.INI"});
}

TEST(HighScoreFile, SaveOverADirectoryOrIntoAMissingDirectoryChangesNothing) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("KvZ.INI"));
  IniScoreFile(dir.File("KvZ.INI")).Save(1, "abc");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("KvZ.INI")));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"KvZ.INI"});

  IniScoreFile(dir.File("missing/KvZ.INI")).Save(1, "abc");
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// The unwritable directory is made real by dropping root in a child process.
TEST(HighScoreFile, SaveIntoAnUnwritableDirectoryIsSkippedSilently) {
  TempDir dir;
  dir.Write("KvZ.INI", kDefaultFile);
  EXPECT_EXIT(
      {
        if (!testing::ActAsOrdinaryUser()) std::_Exit(2);
        IniScoreFile(dir.File("KvZ.INI")).Save(1, "abc");
        std::_Exit(DirectoryWritable(dir.path()) ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("KvZ.INI"), kDefaultFile);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"KvZ.INI"});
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

TEST_F(ScoreFileLocationTest, IsBesideTheProgramWhenThatDirectoryIsWritable) {
  TempDir program;
  EXPECT_EQ(ScoreFileLocation(program.path(), [](const std::string&) { return true; }),
            program.path() + "/KvZ.INI");
  // The real check, for a directory we made ourselves.
  EXPECT_EQ(ScoreFileLocation(program.path()), program.path() + "/KvZ.INI");
}

// The "writable?" check is injected, since root may write anywhere.
TEST_F(ScoreFileLocationTest, FallsBackToTheUserDataDirectoryAndCreatesIt) {
  TempDir program, data, home;
  const auto read_only = [](const std::string&) { return false; };

  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  EXPECT_EQ(ScoreFileLocation(program.path(), read_only), data.path() + "/kavolenz/KvZ.INI");
  EXPECT_TRUE(std::filesystem::is_directory(data.path() + "/kavolenz"));

  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", home.path().c_str(), 1);
  const std::string location = ScoreFileLocation(program.path(), read_only);
  EXPECT_EQ(location, home.path() + "/.local/share/kavolenz/KvZ.INI");

  // Same name, same bytes as beside the program.
  IniScoreFile(location).Save(65535, "KvZ");
  EXPECT_EQ(home.Read(".local/share/kavolenz/KvZ.INI"), kDefaultFile);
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
