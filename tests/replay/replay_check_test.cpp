// The check a replay passes before it is watched is bounded in time: a crafted file that would keep the
// rules busy for minutes is refused, at the line the check had reached, once the check's time is spent.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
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

// Each kind of line the check refuses, with the line and the words it gives: the messages a player sees
// when a file is refused.
TEST(ReplayCheck, RefusesEachMalformedLineWithItsLineAndMessage) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  for (const Case& c : {
           Case{"# a comment\n\nStart\n", 3, "unknown command \"Start\""},
           Case{"load now\n", 1, "\"load\" takes 0 argument(s)"},
           Case{"set Gravity\n", 1, "\"set\" takes 2 argument(s)"},
           Case{"pair 1 2 3\n", 1, "\"pair\" takes 6 argument(s)"},
           Case{"confirm\n", 1, "\"confirm\" takes 1 argument(s)"},
           Case{"confirm maybe\n", 1, "\"confirm\" takes yes or no"},
           Case{"random 0.5\nrandom\n", 2, "\"random\" needs at least one value"},
           Case{"tick 1 2\n", 1, "\"tick\" takes at most one argument"},
           Case{"highname Kim\n", 1, "expected a text in double quotes"},
           Case{"answer \"\n", 1, "expected a text in double quotes"},
           Case{"set Speed 3\n", 1, "unknown variable \"Speed\""},
           Case{"set Gravity 4\n", 1, "expected a whole number from 0 to 3, got \"4\""},
           Case{"set KeyReady 1\n", 1, "expected a whole number from -1 to 0, got \"1\""},
           Case{"set Interval -1\n", 1, "expected a whole number from 0 to 2147483647, got \"-1\""},
           Case{"set HighPoint 2147483648\n", 1,
                "expected a whole number from -2147483648 to 2147483647, got \"2147483648\""},
           Case{"set Points 5x\n", 1, "expected a whole number from -2147483648 to 2147483647, got \"5x\""},
       }) {
    const auto fault = replay::CheckReplay(c.text);
    ASSERT_TRUE(fault) << c.text;
    EXPECT_EQ(fault->line, c.line) << c.text;
    EXPECT_EQ(fault->message, c.message) << c.text;
  }
}

// What the window reads of a replay before it plays it must be what the check and the playback play: the
// opening is read line by line as the runner reads it, and ends at the first START or load.
TEST(ReplayOpening, ReadsTheHighScoreAndWhetherTheScriptLoadsAsTheRunnerWouldPlayThem) {
  struct Case {
    const char* what;
    const char* text;
    bool loads;
    std::optional<std::int32_t> high_point;
    std::optional<std::string> high_name;
  };
  for (const Case& c : {
           Case{"a recorded game", "set HighPoint 120\nhighname \"Kim\"\nrandom 0.5\nstart\nset HighPoint 9\n", false,
                120, "Kim"},
           Case{"a script that loads the window", "random 0.1\nload\nhighname \"Bob\"\n", true, std::nullopt,
                std::nullopt},
           Case{"lines ended by CR LF", "set HighPoint 7\r\nhighname \"A B\"\r\nload\r\n", true, 7, "A B"},
           Case{"a comment or a longer word is no command", "# load first\nloader\nstarting\nset HighPoint -3\n", false,
                -3, std::nullopt},
           Case{"spaces before and between the words", "  set   HighPoint   40 \n  load\n", true, 40, std::nullopt},
           Case{"another variable or a bad number", "set Points 50\nset HighPoint 12a\nhighname \"x\n", false,
                std::nullopt, std::nullopt},
       }) {
    SCOPED_TRACE(c.what);
    const replay::ScriptOpening opening = replay::ReadOpening(c.text);
    EXPECT_EQ(opening.loads, c.loads);
    EXPECT_EQ(opening.high_point, c.high_point);
    EXPECT_EQ(opening.high_name, c.high_name);
  }
}

}  // namespace
}  // namespace kvz
