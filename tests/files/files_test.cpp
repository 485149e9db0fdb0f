// The one reader and the one writer of the game's files, against whatever a folder may hold in a file's
// place. Every save of the game (the high score, the options, the replays) goes through ReplaceFile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "folders.h"
#include "read_file.h"
#include "replace_file.h"
#include "test_support.h"

namespace kvz::files {
namespace {

using kvz::testing::TempDir;
namespace fs = std::filesystem;

// Runs `call`, failing when it has not returned within two seconds; a call stuck on the FIFO at `fifo` is
// then freed by opening its other end, so the test itself never hangs.
void ReturnsPromptly(const std::function<void()>& call, const std::string& fifo) {
  auto running = std::async(std::launch::async, call);
  if (running.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return running.get();
  ADD_FAILURE() << "did not return within 2 s";
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  running.wait();
}

std::vector<std::string> SortedNames(const TempDir& dir) {
  auto names = dir.Names();
  std::sort(names.begin(), names.end());
  return names;
}

struct ReadCase {
  const char* title;
  void (*make)(const TempDir& dir);  // makes "f" (or what stands in its place)
  std::size_t limit;
  ReadStatus status;
  std::string bytes;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }

class ReadingAFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingAFile, ReadsOnlyARegularFileWithinItsLimitAndNeverWaits) {
  const ReadCase& c = GetParam();
  TempDir dir;
  c.make(dir);
  ReadResult whole;
  ReturnsPromptly([&] { whole = ReadWholeFile(dir.File("f"), c.limit); }, dir.File("f"));
  EXPECT_EQ(whole.status, c.status);
  EXPECT_EQ(whole.bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadingAFile,
    ::testing::Values(
        ReadCase{"a small file", [](const TempDir& d) { d.Write("f", "abc"); }, 16, ReadStatus::kRead, "abc"},
        ReadCase{"an empty file", [](const TempDir& d) { d.Write("f", ""); }, 16, ReadStatus::kRead, ""},
        ReadCase{"exactly the limit", [](const TempDir& d) { d.Write("f", std::string(16, 'x')); }, 16,
                 ReadStatus::kRead, std::string(16, 'x')},
        ReadCase{"one byte past the limit", [](const TempDir& d) { d.Write("f", std::string(17, 'x')); }, 16,
                 ReadStatus::kTooLarge, ""},
        // Sparse: 1 GB on paper, nothing on the disk; refused by its stated size without a read.
        ReadCase{"1 GB",
                 [](const TempDir& d) {
                   d.Write("f", "x");
                   fs::resize_file(d.File("f"), 1U << 30);
                 },
                 4096, ReadStatus::kTooLarge, ""},
        ReadCase{"missing", [](const TempDir&) {}, 16, ReadStatus::kMissing, ""},
        ReadCase{"a folder", [](const TempDir& d) { fs::create_directory(d.File("f")); }, 16, ReadStatus::kNotRegular,
                 ""},
        ReadCase{"a FIFO with no writer", [](const TempDir& d) { ::mkfifo(d.File("f").c_str(), 0644); }, 16,
                 ReadStatus::kNotRegular, ""},
        ReadCase{"a link to an endless device", [](const TempDir& d) { fs::create_symlink("/dev/zero", d.File("f")); },
                 16, ReadStatus::kNotRegular, ""},
        ReadCase{"a link to a regular file",
                 [](const TempDir& d) {
                   d.Write("g", "linked");
                   fs::create_symlink("g", d.File("f"));
                 },
                 16, ReadStatus::kRead, "linked"},
        ReadCase{"a dangling link", [](const TempDir& d) { fs::create_symlink("nowhere", d.File("f")); }, 16,
                 ReadStatus::kMissing, ""}));

TEST(ReadingAFile, AFileThatStatesNoSizeIsStillReadWithinTheLimit) {
  // /proc's files say they are empty.
  const ReadResult status = ReadWholeFile("/proc/self/status", 1 << 20);
  ASSERT_EQ(status.status, ReadStatus::kRead);
  EXPECT_NE(status.bytes.find("Name:"), std::string::npos);
  EXPECT_EQ(ReadWholeFile("/proc/self/status", 16).status, ReadStatus::kTooLarge);
}

TEST(ReadingAFile, TheStartOfAFileAndItsStatedSize) {
  TempDir dir;
  dir.Write("f", "0123456789");
  const ReadResult start = ReadFileStart(dir.File("f"), 4);
  ASSERT_TRUE(start.ok());
  EXPECT_EQ(start.bytes, "0123");
  EXPECT_EQ(start.size, 10U);
  EXPECT_EQ(ReadFileStart(dir.File("f"), 100).bytes, "0123456789");
}

TEST(ReadingAFile, ChunksOfAFileOfAnySizeAndRefusalsAsForAWholeRead) {
  TempDir dir;
  const std::string big(200'000, 'q');
  dir.Write("f", big);
  std::string gathered;
  EXPECT_EQ(ReadFileInChunks(dir.File("f"), [&gathered](std::string_view chunk) { gathered.append(chunk); }),
            ReadStatus::kRead);
  EXPECT_EQ(gathered, big);
  ::mkfifo(dir.File("fifo").c_str(), 0644);
  ReturnsPromptly(
      [&] { EXPECT_EQ(ReadFileInChunks(dir.File("fifo"), [](std::string_view) {}), ReadStatus::kNotRegular); },
      dir.File("fifo"));
}

// As root chmod stops nothing, so the read runs in a child that has dropped to the "nobody" user.
TEST(ReadingAFile, AnUnreadableFileIsUnopenableWithItsReason) {
  TempDir dir;
  dir.Write("f", "secret");
  ::chmod(dir.File("f").c_str(), 0);
  EXPECT_EXIT(
      {
        if (!kvz::testing::ActAsOrdinaryUser()) std::_Exit(2);
        const ReadResult read = ReadWholeFile(dir.File("f"), 16);
        std::_Exit(read.status == ReadStatus::kUnopenable && read.error == EACCES && read.bytes.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ReplacingAFile, WritesThePiecesAndLeavesNoTemporaryFile) {
  TempDir dir;
  const ReplaceOutcome created = ReplaceFile(dir.File("f"), {"one ", "two"});
  EXPECT_TRUE(created.ok()) << created.Problem();
  EXPECT_EQ(dir.Read("f"), "one two");
  EXPECT_EQ(ModeOf(dir.File("f")), 0644U);
  ::chmod(dir.File("f").c_str(), 0600);
  EXPECT_TRUE(ReplaceFile(dir.File("f"), {"three"}).ok());
  EXPECT_EQ(dir.Read("f"), "three");
  EXPECT_EQ(ModeOf(dir.File("f")), 0600U) << "a replaced file keeps its mode";
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"f"});
}

// What stands in the file's place, what the replacement does, and what is left in the folder.
struct FaultCase {
  const char* title;
  void (*make)(const TempDir& dir, const TempDir& elsewhere);
  bool succeeds;
  std::vector<std::string> names_after;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.title; }

class ReplacingInPlaceOf : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ReplacingInPlaceOf, EitherReplacesOrLeavesEverythingAsItWas) {
  const FaultCase& c = GetParam();
  TempDir dir, elsewhere;
  elsewhere.Write("target", "precious");
  c.make(dir, elsewhere);
  ReplaceOutcome outcome;
  ReturnsPromptly([&] { outcome = ReplaceFile(dir.File("f"), {"new"}); }, dir.File("f"));
  EXPECT_EQ(outcome.ok(), c.succeeds) << outcome.Problem();
  EXPECT_EQ(outcome.Problem().empty(), c.succeeds);
  if (c.succeeds) {
    EXPECT_FALSE(fs::is_symlink(dir.File("f")));
    EXPECT_EQ(dir.Read("f"), "new");
  }
  EXPECT_EQ(SortedNames(dir), c.names_after);
  EXPECT_EQ(elsewhere.Read("target"), "precious") << "a link was written through";
  EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{"target"});
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReplacingInPlaceOf,
    ::testing::Values(
        FaultCase{"nothing", [](const TempDir&, const TempDir&) {}, true, {"f"}},
        FaultCase{"a FIFO, never opened",
                  [](const TempDir& d, const TempDir&) { ::mkfifo(d.File("f").c_str(), 0644); },
                  true,
                  {"f"}},
        FaultCase{"a link, replaced itself",
                  [](const TempDir& d, const TempDir& e) { fs::create_symlink(e.File("target"), d.File("f")); },
                  true,
                  {"f"}},
        FaultCase{"a dangling link, creating nothing where it points",
                  [](const TempDir& d, const TempDir& e) { fs::create_symlink(e.File("missing"), d.File("f")); },
                  true,
                  {"f"}},
        FaultCase{
            "a folder", [](const TempDir& d, const TempDir&) { fs::create_directory(d.File("f")); }, false, {"f"}}));

TEST(ReplacingAFile, IntoAMissingFolderFailsAndCreatesNothing) {
  TempDir dir;
  const ReplaceOutcome outcome = ReplaceFile(dir.File("missing/f"), {"x"});
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error, ENOENT);
  EXPECT_TRUE(dir.Names().empty());
}

// A write cut short (here by the file-size limit of a child process, as a full disk would) leaves the old
// file whole and no temporary file.
TEST(ReplacingAFile, AWriteCutShortLeavesTheOldFileWhole) {
  TempDir dir;
  dir.Write("f", "old");
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the process
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 10;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const ReplaceOutcome outcome = ReplaceFile(dir.File("f"), {std::string(100, 'n')});
        std::_Exit(!outcome.ok() && outcome.error == EFBIG ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("f"), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"f"});
}

// The unwritable folder is made real by dropping root in a child process.
TEST(ReplacingAFile, InAnUnwritableFolderFailsWithItsReason) {
  TempDir dir;
  dir.Write("f", "old");
  ::chmod(dir.File("f").c_str(), 0666);
  EXPECT_EXIT(
      {
        if (!kvz::testing::ActAsOrdinaryUser()) std::_Exit(2);
        const ReplaceOutcome outcome = ReplaceFile(dir.File("f"), {"new"});
        std::_Exit(!outcome.ok() && outcome.error == EACCES && !outcome.Problem().empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("f"), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"f"});
}

// Only root can give a file away: as root the replaced file keeps its owner too.
TEST(ReplacingAFile, AsRootKeepsTheOwnerAndModeOfTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  TempDir dir;
  dir.Write("f", "old");
  ASSERT_EQ(::chown(dir.File("f").c_str(), 65534, 65534), 0);
  ::chmod(dir.File("f").c_str(), 0640);
  ASSERT_TRUE(ReplaceFile(dir.File("f"), {"new"}).ok());
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("f").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534U);
  EXPECT_EQ(info.st_gid, 65534U);
  EXPECT_EQ(info.st_mode & 07777, 0640U);
}

// A file the user may not write stays as it was when asked, as a plain write would have left it.
TEST(ReplacingAFile, OnlyIfWritableLeavesAReadOnlyFile) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  dir.Write("f", "old");
  ::chmod(dir.File("f").c_str(), 0444);
  EXPECT_EXIT(
      {
        if (!kvz::testing::ActAsOrdinaryUser()) std::_Exit(2);
        ReplaceOptions options;
        options.only_if_writable = true;
        const ReplaceOutcome outcome = ReplaceFile(dir.File("f"), {"new"}, options);
        std::_Exit(!outcome.ok() && !PlainWriteAllowed(dir.File("f")) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("f"), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"f"});
}

// Dotfile managers link the file from a folder of their own: the link stays, its target is replaced
// atomically in the target's folder, with the target's mode.
TEST(ReplacingAFile, FollowingALinkReplacesItsTargetInTheTargetsFolder) {
  TempDir dir, store;
  store.Write("conf", "old");
  ::chmod(store.File("conf").c_str(), 0600);
  fs::create_symlink(store.File("conf"), dir.File("middle"));
  fs::create_symlink("middle", dir.File("f"));  // a relative link to a link
  ReplaceOptions options;
  options.follow_link = true;
  EXPECT_EQ(FollowLinks(dir.File("f")), store.File("conf"));
  const ReplaceOutcome outcome = ReplaceFile(dir.File("f"), {"new"}, options);
  ASSERT_TRUE(outcome.ok()) << outcome.Problem();
  EXPECT_TRUE(fs::is_symlink(dir.File("f")));
  EXPECT_TRUE(fs::is_symlink(dir.File("middle")));
  EXPECT_EQ(store.Read("conf"), "new");
  EXPECT_EQ(ModeOf(store.File("conf")), 0600U);
  EXPECT_EQ(SortedNames(dir), (std::vector<std::string>{"f", "middle"}));
  EXPECT_EQ(store.Names(), std::vector<std::string>{"conf"});

  // A loop of links ends in a link that is then replaced itself, never followed for ever.
  fs::create_symlink("loop2", dir.File("loop1"));
  fs::create_symlink("loop1", dir.File("loop2"));
  EXPECT_TRUE(ReplaceFile(dir.File("loop1"), {"x"}, options).ok());
}

TEST(Folders, MakesAFolderAndItsParentsAndSaysWhenItCannot) {
  TempDir dir;
  EXPECT_TRUE(MakeFolders(dir.File("a/b/c")));
  EXPECT_TRUE(fs::is_directory(dir.File("a/b/c")));
  EXPECT_TRUE(MakeFolders(dir.File("a/b/c"))) << "an existing folder is fine";
  dir.Write("file", "x");
  EXPECT_FALSE(MakeFolders(dir.File("file/sub")));
  EXPECT_FALSE(MakeFolders(dir.File("file")));
  EXPECT_EQ(ParentFolder("/a/b"), "/a");
  EXPECT_EQ(ParentFolder("/b"), "/");
  EXPECT_EQ(ParentFolder("b"), ".");
  EXPECT_EQ(FileName("/a/b"), "b");
}

TEST(Folders, FollowXdgThenHomeAndIgnoreRelativeValues) {
  const char* saved_names[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : saved_names) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  ::setenv("HOME", "/home/p", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(DataHome(), "/data");
  EXPECT_EQ(ConfigHome(), "/cfg");
  ::setenv("XDG_DATA_HOME", "data", 1);
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(DataHome(), "/home/p/.local/share");
  EXPECT_EQ(ConfigHome(), "/home/p/.config");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "relative", 1);
  EXPECT_EQ(DataHome(), "");
  EXPECT_EQ(ConfigHome(), "");
  for (const auto& [name, value] : saved) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

}  // namespace
}  // namespace kvz::files
