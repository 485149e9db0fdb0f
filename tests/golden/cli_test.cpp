// The driver's command line contract: exit statuses, messages naming the line, output kept before a failure.
#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(run.out.rfind("count 0\n", 0), 0U) << c.script;   // the first find was printed
  }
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

}  // namespace
}  // namespace kvz
