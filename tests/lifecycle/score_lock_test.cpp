// Two copies of the game saving one high-score file: the lock beside it, the re-read under it, and the
// plain save when the lock cannot be had.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ini_score_file.h"
#include "score_lock.h"
#include "test_support.h"

namespace kvz {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

struct Record {
  std::int32_t point;
  const char* name;
};

// Two copies, each with its own object on one file, save one after the other: what the file holds after.
struct TwoCopiesCase {
  const char* title;
  Record first, second, kept;
};

void PrintTo(const TwoCopiesCase& c, std::ostream* os) { *os << c.title; }

class TwoCopiesSaving : public ::testing::TestWithParam<TwoCopiesCase> {};

TEST_P(TwoCopiesSaving, KeepTheHigherRecord) {
  const TwoCopiesCase& c = GetParam();
  TempDir dir;
  IniScoreFile first(dir.File("KvZ.INI")), second(dir.File("KvZ.INI"));
  std::int32_t point = 0;
  std::string name;
  // Both loaded the file of an earlier run before either saves.
  IniScoreFile(dir.File("KvZ.INI")).Save(65535, "KvZ");
  ASSERT_TRUE(first.Load(point, name));
  ASSERT_TRUE(second.Load(point, name));

  first.Save(c.first.point, c.first.name);
  second.Save(c.second.point, c.second.name);
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(c.kept.point, c.kept.name));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TwoCopiesSaving,
    ::testing::Values(
        TwoCopiesCase{"the copy that closes later had no new record", {90000, "New"}, {65535, "KvZ"}, {90000, "New"}},
        TwoCopiesCase{"the later copy's own record is lower", {90000, "Fst"}, {70000, "Snd"}, {90000, "Fst"}},
        TwoCopiesCase{"the later copy's record is higher", {70000, "Fst"}, {90000, "Snd"}, {90000, "Snd"}},
        TwoCopiesCase{"an equal score is written as today", {70000, "Fst"}, {70000, "Snd"}, {70000, "Snd"}}));

TEST(ScoreSave, FileWithoutAScoreLineIsReplaced) {
  TempDir dir;
  dir.Write("KvZ.INI", "Name=Bob\r\n");
  IniScoreFile(dir.File("KvZ.INI")).Save(-100, "Neg");
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(-100, "Neg"));
}

// The lock of a copy that was killed went with its process; the file it left is an ordinary lock again.
TEST(ScoreSave, StaleLockFileIsLockedAtOnce) {
  TempDir dir;
  dir.Write("KvZ.INI.lock", "");
  dir.Write("KvZ.INI", HighScoreFileText(90000, "Old"));
  IniScoreFile file(dir.File("KvZ.INI"));
  file.set_lock_wait(60s);  // a wait at all would be a fault: the ctest timeout would end it
  file.Save(70000, "Low");
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(90000, "Old")) << "the re-read under the lock ran";
  file.Save(95000, "Hi ");
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(95000, "Hi "));
}

// A lock file that cannot be opened as one: the save goes ahead at once (the wait is never started), and
// still keeps a higher record on disk.
TEST(ScoreSave, UnusableLockFileStillKeepsTheHigherRecord) {
  TempDir dir, elsewhere;
  struct Case {
    const char* title;
    void (*make)(const TempDir& dir, const TempDir& elsewhere);
  };
  for (const Case& c : {
           Case{"a directory",
                [](const TempDir&d, const TempDir&) { std::filesystem::create_directory(d.File("KvZ.INI.lock")); }},
           Case{"a FIFO", [](const TempDir&d, const TempDir&) { ::mkfifo(d.File("KvZ.INI.lock").c_str(), 0644); }},
           Case{"a link",
                [](const TempDir&d, const TempDir&e) {
                  std::filesystem::create_symlink(e.File("lock"), d.File("KvZ.INI.lock"));
                }},
       }) {
    std::filesystem::remove_all(dir.File("KvZ.INI.lock"));
    c.make(dir, elsewhere);
    dir.Write("KvZ.INI", HighScoreFileText(90000, "Old"));
    IniScoreFile file(dir.File("KvZ.INI"));
    file.set_lock_wait(60s);
    file.Save(70000, "Low");
    EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(90000, "Old")) << c.title;
    file.Save(95000, "Hi ");
    EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(95000, "Hi ")) << c.title;
  }
  EXPECT_FALSE(std::filesystem::exists(elsewhere.File("lock"))) << "the link was followed";
}

// An unreadable lock file of another user: as "nobody" in a folder anyone may write.
TEST(ScoreSave, UnreadableLockFileStillLetsTheSaveGoAhead) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  dir.Write("KvZ.INI.lock", "");
  ::chmod(dir.File("KvZ.INI.lock").c_str(), 0);
  EXPECT_EXIT(
      {
        if (!testing::ActAsOrdinaryUser()) std::_Exit(2);
        if (::access(dir.File("KvZ.INI.lock").c_str(), R_OK) == 0) std::_Exit(3);
        IniScoreFile file(dir.File("KvZ.INI"));
        file.set_lock_wait(60s);
        file.Save(70000, "Low");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(70000, "Low"));
}

// Forks a child that runs `body` and exits with its result.
pid_t Fork(int (*body)(const std::string&), const std::string& dir) {
  const pid_t child = ::fork();
  if (child == 0) std::_Exit(body(dir));
  return child;
}

int ExitStatusOf(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Another process holds the lock for good (a hung copy): the save waits only briefly, then goes ahead, and
// the comparison with the file runs all the same, so a lower score never replaces a higher record.
TEST(ScoreSave, LockHeldForGoodByAnotherProcessStillKeepsTheHigherRecord) {
  TempDir dir;
  dir.Write("KvZ.INI", HighScoreFileText(99999, "Old"));
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const ScoreLock lock(dir.File("KvZ.INI.lock"), 0ms);
    const char byte = lock.held() ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) std::_Exit(2);
    char end = 0;
    std::_Exit(::read(done[0], &end, 1) == 1 ? 0 : 3);  // holds the lock until the parent is done
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  IniScoreFile file(dir.File("KvZ.INI"));
  file.set_lock_wait(50ms);
  struct Step {
    Record saved, kept;
  };
  for (const Step& step : {Step{{5, "Low"}, {99999, "Old"}}, Step{{99999, "Eq "}, {99999, "Eq "}},
                           Step{{100000, "Hi "}, {100000, "Hi "}}}) {
    file.Save(step.saved.point, step.saved.name);
    EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(step.kept.point, step.kept.name)) << "saving " << step.saved.point;
  }
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  EXPECT_EQ(ExitStatusOf(holder), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// Another process holds the lock for a while: a save started meanwhile must not touch the file until the
// lock is free, and then save. The holder checks that the file stayed as it was while it held the lock.
TEST(ScoreSave, SaveInAnotherProcessWaitsForTheLock) {
  TempDir dir;
  dir.Write("KvZ.INI", HighScoreFileText(65535, "KvZ"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const ScoreLock lock(dir.File("KvZ.INI.lock"), 0ms);
    const char byte = lock.held() ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) std::_Exit(2);
    std::this_thread::sleep_for(300ms);
    std::_Exit(dir.Read("KvZ.INI") == HighScoreFileText(65535, "KvZ") ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  IniScoreFile file(dir.File("KvZ.INI"));
  file.set_lock_wait(60s);
  file.Save(70000, "New");
  EXPECT_EQ(ExitStatusOf(holder), 0) << "the file changed while another process held the lock";
  EXPECT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(70000, "New"));
  ::close(ready[0]);
  ::close(ready[1]);
}

// Two real processes closing at the same moment, again and again: the higher record always survives.
TEST(ScoreSave, TwoProcessesSavingAtOnceNeverLoseTheRecord) {
  TempDir dir;
  for (int round = 0; round < 20; ++round) {
    dir.Write("KvZ.INI", HighScoreFileText(65535, "KvZ"));
    const pid_t high = Fork(
        [](const std::string& d) {
          IniScoreFile(d + "/KvZ.INI").Save(90000, "Hi ");
          return 0;
        },
        dir.path());
    const pid_t low = Fork(
        [](const std::string& d) {
          IniScoreFile(d + "/KvZ.INI").Save(65535, "KvZ");
          return 0;
        },
        dir.path());
    ASSERT_EQ(ExitStatusOf(high), 0);
    ASSERT_EQ(ExitStatusOf(low), 0);
    ASSERT_EQ(dir.Read("KvZ.INI"), HighScoreFileText(90000, "Hi ")) << "round " << round;
  }
}

}  // namespace
}  // namespace kvz
