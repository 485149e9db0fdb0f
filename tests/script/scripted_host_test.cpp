// The one host every player of a script stands on: the script answers the rules, and what shows the game
// still sees every call; and every word of the language's table is one the runner plays.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game_state.h"
#include "lifecycle.h"
#include "null_ports.h"
#include "recording_ports.h"
#include "score_file.h"
#include "script_runner.h"
#include "script_words.h"
#include "scripted_host.h"

namespace kvz::script {
namespace {

// A lifecycle on a host over recording ports, playing `text`.
struct Rig {
  explicit Rig(const std::string& text)
      : host({.panel = &shown, .timer = &shown, .window = &shown, .boxes = &shown}),
        lifecycle(state, host.PortsWith(shown, shown, shown), scores, "/nonexistent"),
        in(text),
        runner(in, {state, lifecycle, host}) {}

  sim::RecordingPorts shown;
  ScriptedHost host;
  GameState state;
  NullScoreFile scores;
  Lifecycle lifecycle;
  std::istringstream in;
  ScriptRunner runner;
};

// The surroundings' own answers are never used: they only show (here, record) the question.
TEST(ScriptedHost, TheScriptAnswersTheBoxesOnceEachWhileTheSurroundingsSeeEveryQuestion) {
  Rig rig("");
  rig.shown.SetNextConfirm(true);
  rig.shown.SetNextAnswer("Bad");
  EXPECT_FALSE(rig.host.AskSure());
  EXPECT_EQ(rig.host.AskName("Kim"), "");
  rig.host.SetNextConfirm(true);
  rig.host.SetNextAnswer("Ann");
  EXPECT_TRUE(rig.host.AskSure());
  EXPECT_EQ(rig.host.AskName("Kim"), "Ann");
  EXPECT_FALSE(rig.host.AskSure());
  EXPECT_EQ(rig.host.AskName("Kim"), "");
  EXPECT_EQ(rig.shown.Calls(), (std::vector<std::string>{"question \"Sure?\"", "input \"Kim\"", "question \"Sure?\"",
                                                         "input \"Kim\"", "question \"Sure?\"", "input \"Kim\""}));
}

TEST(ScriptedHost, DrawsTheScriptsValuesInOrderAndThrowsWhenTheyRunOut) {
  Rig rig("");
  rig.host.AppendDraw(0.25);
  rig.host.AppendDraw(0.5);
  rig.host.Reseed();
  EXPECT_EQ(rig.host.Draw(), 0.25);
  EXPECT_EQ(rig.host.draws_left(), 1U);
  EXPECT_EQ(rig.host.Draw(), 0.5);
  EXPECT_THROW(rig.host.Draw(), EmptyRandomQueue);
}

// A game started and ended by the script: START is delivered only while enabled, the interval the script
// sets quietly reaches no timer, and closing the window ends the program as a Quit does.
TEST(ScriptedHost, KeepsTheButtonsTheIntervalAndTheEndAsTheLifecycleLeavesThem) {
  Rig rig(
      "random 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 0.1 0.2 0.3\nstart\nstart\ntick 2\nset Interval 0\ntick 5\n"
      "close\ndump\n");
  EXPECT_EQ(rig.runner.Next(), ScriptRunner::Step::kCommand);
  EXPECT_EQ(rig.runner.Next(), ScriptRunner::Step::kCommand);
  EXPECT_FALSE(rig.host.Enabled(Button::lblStart));
  EXPECT_TRUE(rig.host.Enabled(Button::lblPause));
  EXPECT_FALSE(rig.host.Enabled(Button::lblExit));
  EXPECT_EQ(rig.host.Interval(), 200);  // a game's pace
  // The second START is not delivered: nothing is drawn, nothing shown.
  const std::size_t draws_left = rig.host.draws_left();
  const std::size_t calls = rig.shown.Calls().size();
  EXPECT_EQ(rig.runner.Next(), ScriptRunner::Step::kCommand);
  EXPECT_EQ(rig.host.draws_left(), draws_left);
  EXPECT_EQ(rig.shown.Calls().size(), calls);
  EXPECT_EQ(rig.runner.Next(), ScriptRunner::Step::kTick);
  EXPECT_EQ(rig.runner.Next(), ScriptRunner::Step::kTick);
  // The quiet interval never reaches the shown timer.
  EXPECT_EQ(rig.runner.Next(), ScriptRunner::Step::kCommand);
  EXPECT_EQ(rig.host.Interval(), 0);
  EXPECT_EQ(rig.shown.Interval(), 200);
  EXPECT_FALSE(rig.host.Ended());
  // With the interval at 0 the five ticks are ones no timer would deliver: passed over, and the close after
  // them runs in the same step.
  EXPECT_EQ(rig.runner.Next(), ScriptRunner::Step::kCommand);
  EXPECT_TRUE(rig.host.Ended());
  EXPECT_TRUE(rig.shown.ended());
  EXPECT_EQ(rig.shown.Calls().back(), "quit");
  // Nothing is read once the program has ended: the dump never runs.
  EXPECT_EQ(rig.runner.Next(), ScriptRunner::Step::kEnd);
}

// A word in the table that the runner does not play would be refused as unknown in every replay using it.
TEST(ScriptWords, EveryWordInTheTableIsOneTheRunnerPlays) {
  for (const WordEntry& entry : kWords) {
    SCOPED_TRACE(std::string(entry.name));
    Rig rig(std::string(entry.name) + "\n");
    try {
      RunToEnd(rig.runner);
    } catch (const ScriptFault& fault) {
      EXPECT_EQ(std::string(fault.what()).find("unknown command"), std::string::npos) << fault.what();
    }
    EXPECT_EQ(FindWord(entry.name), &entry);
  }
  EXPECT_EQ(FindWord("Start"), nullptr);
  EXPECT_EQ(FindVariable(NameOf(Variable::kHighPoint)), Variable::kHighPoint);
  EXPECT_FALSE(FindVariable("Speed"));
}

}  // namespace
}  // namespace kvz::script
