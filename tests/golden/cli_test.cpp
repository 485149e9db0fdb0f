// The driver's command line contract: exit statuses, messages naming the line, output kept before a failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "run_sim.h"

namespace kvz {
namespace {

using testing::SimSandbox;

TEST(Driver, MalformedLineExitsWithStatusTwoNamingTheLineAndKeepsEarlierOutput) {
  struct Case {
    const char* script;
    const char* line;
  };
  for (const Case& c : {
           Case{"set Points 7\nfind\n\nbogus command\nfind\n", "line 4"},
           Case{"find\nset Gravity 4\n", "line 2"},
           Case{"find\nset Landed 1\n", "line 2"},
           Case{"find\nrandom 0.5 1.0\n", "line 2"},
           Case{"find\nrandom 0.5 x\n", "line 2"},
           Case{"find\ntick -1\n", "line 2"},
           Case{"find\nkey\n", "line 2"},
           Case{"find\nanswer Bob\n", "line 2"},
           Case{"find\nconfirm maybe\n", "line 2"},
           Case{"find\npair 7 0 1 16 0 1\n", "line 2"},
           Case{"find\nkinds\n................\n.......8........\n", "line 4"},
           Case{"find\nlocks\n................\n...............\n", "line 4"},
           Case{"find\nkinds\n................\n", "line 3"},
       }) {
    SimSandbox sandbox;
    const auto run = sandbox.Run(c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_NE(run.err.find(c.line), std::string::npos) << c.script << " gave: " << run.err;
    EXPECT_EQ(run.out.rfind("count 0\n", 0), 0U) << c.script;  // the first find was printed
  }
}

TEST(Driver, QuotesAtMostEightyBytesOfABadTokenWithControlBytesEscaped) {
  struct Case {
    const char* what;
    std::string script;
    std::string quoted;  // what the message must hold
  };
  const std::string long_token(60 * 1024, '7');
  for (const Case& c : {
           Case{"a 60 KB number", "set Points " + long_token + "\n", "\"" + std::string(80, '7') + "...\""},
           Case{"a 40 KB command", "x" + std::string(40'000, 'y') + "\n", "\"x" + std::string(79, 'y') + "...\""},
           Case{"control bytes", std::string("set Level 1\x1b[2J\0\x7f\n", 18), "\"1\\x1b[2J\\x00\\x7f\""},
           Case{"a quote and a backslash", "bogus\"\\x\n", "\"bogus\\\"\\\\x\""},
           Case{"a control byte in a grid", "kinds\n\x01...............\n", "'\\x01'"},
       }) {
    SCOPED_TRACE(c.what);
    SimSandbox sandbox;
    const auto run = sandbox.Run(c.script);
    EXPECT_EQ(run.status, 2);
    EXPECT_LT(run.err.size(), 300U) << run.err.substr(0, 300);
    EXPECT_NE(run.err.find(c.quoted), std::string::npos) << run.err.substr(0, 300);
    for (const char byte : run.err) {
      EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << "raw byte " << int(byte) << " in " << run.err;
    }
  }
}

TEST(Driver, RejectsALineOverSixtyFourKilobytesWithoutHoldingItWhole) {
  SimSandbox sandbox;
  // Exactly 64 KB is still a line: a comment.
  const auto longest = sandbox.Run("#" + std::string(64 * 1024 - 1, 'c') + "\nfind\n");
  EXPECT_EQ(longest.status, 0) << longest.err;
  EXPECT_EQ(longest.out, "count 0\n");
  // One byte more is not, even as a comment, and the message names the line without quoting it.
  const auto over = sandbox.Run("find\n#" + std::string(64 * 1024, 'c') + "\nfind\n");
  EXPECT_EQ(over.status, 2);
  EXPECT_EQ(over.out, "count 0\n");
  EXPECT_NE(over.err.find("line 2"), std::string::npos) << over.err.substr(0, 300);
  EXPECT_LT(over.err.size(), 200U);
}

TEST(Driver, EmptyRandomQueueExitsWithStatusThree) {
  SimSandbox sandbox;
  const auto run = sandbox.Run("load\nrandom 0.5 0.5 0.5\nstart\ndump\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("random"), std::string::npos) << run.err;
  // What the load and the start printed before the fourth draw stays printed; the dump never ran.
  EXPECT_EQ(run.out.rfind("caption lblHighIndex", 0), 0U);
  EXPECT_NE(run.out.find("focus picGame"), std::string::npos);
  EXPECT_EQ(run.out.find("state "), std::string::npos);
}

TEST(Driver, EndsWithStatusZeroAndReadsNothingAfterTheProgramEnded) {
  SimSandbox sandbox;
  const auto run = sandbox.Run("# a comment\n\n   \nclose\nthis line is never read\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "music-stop\nsave\nquit\n");
  EXPECT_EQ(run.err, "");
}

// A record is entered, then the program dies (SIGKILL, as the OOM killer or a power cut would end it) before
// any exit or close: the file must already hold the new record. The driver plays the whole game of the
// golden script up to its close, then waits on its open input for the kill.
TEST(Driver, ARecordSurvivesAKillRightAfterTheNameEntry) {
  SimSandbox sandbox;
  const std::string ini = (sandbox.program_dir() / "KvZ.INI").string();
  const std::string before = testing::ReadFile(KVZ_GOLDEN_DIR "/whole-game.ini");
  std::ofstream(ini, std::ios::binary) << before;
  std::string script = testing::ReadFile(KVZ_GOLDEN_DIR "/whole-game.sim");
  const auto close = script.rfind("close\n");
  ASSERT_NE(close, std::string::npos);
  script.erase(close);

  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const pid_t driver = ::fork();
  if (driver == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[1]);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(126);
    ::execl(KVZ_SIM_PATH, KVZ_SIM_PATH, "--dir", sandbox.program_dir().c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(input[0]);
  ASSERT_EQ(::write(input[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  // The save comes at once; without it, the file is given ten seconds to change before the kill.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (testing::ReadFile(ini) == before && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(driver, SIGKILL);
  int status = 0;
  ::waitpid(driver, &status, 0);
  ::close(input[1]);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the driver ended before the kill";
  EXPECT_EQ(testing::ReadFile(ini), testing::ReadFile(KVZ_GOLDEN_DIR "/whole-game.after.ini"));
}

}  // namespace
}  // namespace kvz
