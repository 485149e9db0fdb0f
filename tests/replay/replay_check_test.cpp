// The check a replay passes before it is watched is bounded in time: a crafted file that would keep the
// rules busy for minutes is refused, at the line the check had reached, once the check's time is spent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "replay_file.h"

namespace kvz {
namespace {

// Draws that are all of one kind, so every pair completes a line and the game never ends, then a run of
// ticks far longer than the draws last.
std::string EndlessGame(int draw_lines) {
  std::string draws = "random";
  for (int i = 0; i < 4000; ++i) draws += " 0";
  draws += "\n";
  std::string text = "set HighPoint 5\n";
  for (int i = 0; i < draw_lines; ++i) text += draws;
  return text + "start\ntick 80000000\n";
}

TEST(ReplayCheck, ACheckThatRunsPastItsTimeIsGivenUpAndTheReplayRefusedAtItsLine) {
  const std::string text = EndlessGame(400);
  const auto fault = replay::CheckReplay(text, std::chrono::milliseconds(50));
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->message, "checking the replay took longer than 50 ms, so it is not played");
  EXPECT_EQ(fault->line, 403);
}

TEST(ReplayCheck, AShortReplayIsCheckedWithinEvenATinyTime) {
  // Fewer steps than pass between two looks at the clock: the time is never even asked.
  const std::string text = "set HighPoint 5\nrandom 0 0.3 0.5 0.8 0.1 0.2 0.4 0.6 0.8 0.1 0.3\nstart\ntick 30\n";
  EXPECT_FALSE(replay::CheckReplay(text, std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace kvz
