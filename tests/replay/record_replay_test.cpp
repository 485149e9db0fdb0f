// "record.kvz" goes with the record on disk: two copies of the game, each a real process with its own score
// file and shelf wired as the game wires them, set records one after the other or at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "ini_score_file.h"
#include "replay_shelf.h"
#include "test_support.h"

namespace kvz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct Game {
  std::int32_t score;
  const char* name;
  const char* replay;  // the replay's header line
};

// One copy of the game, in a child process: loads the file, ends a game with a new record of its own
// (the save at the game over, then the replay kept, as the lifecycle and the recorder do), then closes.
pid_t PlayInAChild(const fs::path& home, const Game& game) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  IniScoreFile scores((home / "KvZ.INI").string());
  std::int32_t high_point = 0;
  std::string high_name;
  scores.Load(high_point, high_name);
  high_point = game.score;
  high_name = game.name;
  std::ostringstream complaints;
  replay::ReplayShelf shelf((home / "replays").string(), complaints, [&](const std::function<void()>& keep) {
    return scores.WhileHoldingRecord(high_point, high_name, keep);
  });
  scores.Save(high_point, high_name);
  shelf.StoreReplay(game.replay, "dump\n", true);
  scores.Save(high_point, high_name);
  std::_Exit(complaints.str().empty() ? 0 : 1);
}

int Wait(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

const Game kHigh{600, "AAA", "# A\n"};
const Game kLow{300, "BBB", "# B\n"};

// A scores 600, then B scores 300 against its own older high score: the file keeps A's record, and so
// does "record.kvz"; "last.kvz" is B's game, the last one played.
TEST(RecordReplay, IsTheGameOfTheRecordOnDiskWhateverTheOrder) {
  for (const bool high_first : {true, false}) {
    TempDir home;
    home.Write("KvZ.INI", HighScoreFileText(200, "Old"));
    const Game& first = high_first ? kHigh : kLow;
    const Game& second = high_first ? kLow : kHigh;
    ASSERT_EQ(Wait(PlayInAChild(home.path(), first)), 0);
    ASSERT_EQ(Wait(PlayInAChild(home.path(), second)), 0);
    EXPECT_EQ(home.Read("KvZ.INI"), HighScoreFileText(600, "AAA"));
    EXPECT_EQ(home.Read("replays/record.kvz"), "# A\ndump\n") << (high_first ? "A first" : "B first");
    EXPECT_EQ(home.Read("replays/last.kvz"), std::string(second.replay) + "dump\n");
  }
}

// Both at once, again and again: whichever saves first, the record's replay is the record's game.
TEST(RecordReplay, TwoCopiesEndingAtOnceKeepTheRecordsGame) {
  for (int round = 0; round < 20; ++round) {
    TempDir home;
    home.Write("KvZ.INI", HighScoreFileText(200, "Old"));
    const pid_t low = PlayInAChild(home.path(), kLow);
    const pid_t high = PlayInAChild(home.path(), kHigh);
    ASSERT_EQ(Wait(low), 0);
    ASSERT_EQ(Wait(high), 0);
    ASSERT_EQ(home.Read("KvZ.INI"), HighScoreFileText(600, "AAA")) << "round " << round;
    ASSERT_EQ(home.Read("replays/record.kvz"), "# A\ndump\n") << "round " << round;
  }
}

}  // namespace
}  // namespace kvz
