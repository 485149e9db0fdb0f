// How to play: every demonstration played through the real rules shows what its page says, and the window
// opens beside the game, turns its pages, closes, and holds a running game paused while it is open.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "demonstration.h"
#include "game_pauser.h"
#include "how_to_play.h"
#include "null_ports.h"
#include "rig.h"

namespace kvz::test {
namespace {

// What one step of a demonstration did, as the player would see and hear it.
struct Seen {
  // The kind of step the demonstration reported.
  script::Demonstration::Step step;
  // A copy of the game state taken after that step.
  GameState state;
  // Effects and points captions from this step alone; Play clears them before each step.
  std::vector<std::string> effects;
  std::vector<std::string> scores;
  bool start_enabled = false;
};

// Stands in for the sound and the panel. It keeps only the effect names, the lblPoints captions
// and whether lblStart is enabled, and ignores every other call.
class Watch final : public Sound, public Panel {
 public:
  void PlayEffect(std::string_view name) override { effects.emplace_back(name); }
  void PlayWaveSync(const std::string&) override {}
  void SetCaption(Caption control, std::string_view text) override {
    if (control == Caption::lblPoints) scores.emplace_back(text);
  }
  void SetBarWidth(Bar, double) override {}
  void SetArrowVisible(std::int16_t, bool) override {}
  void SetEnabled(Button control, bool enabled) override {
    if (control == Button::lblStart) start_enabled = enabled;
  }
  std::vector<std::string> effects;
  std::vector<std::string> scores;
  bool start_enabled = false;
};

std::string ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// Plays a script to its end, step by step.
std::vector<Seen> Play(const std::string& script) {
  NullPortSet nothing;
  Watch watch;
  script::Demonstration demo(nothing.display, watch, watch, script);
  std::vector<Seen> seen;
  // The guard stops a script that never reaches kEnd after 10'000 steps instead of looping
  // forever.
  for (int guard = 0; guard < 10'000; ++guard) {
    watch.effects.clear();
    watch.scores.clear();
    const auto step = demo.Next();
    // The last step recorded is kEnd, so seen.back() holds the state the demonstration ended in.
    seen.push_back({step, demo.state(), watch.effects, watch.scores, watch.start_enabled});
    if (step == script::Demonstration::Step::kEnd) break;
  }
  return seen;
}

int Count(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<int>(std::count(list.begin(), list.end(), item));
}

// A drop by a key: the pair came to rest in a step that was not a tick.
bool DroppedByKey(const Seen& before, const Seen& after) {
  // The step is a command, and Landed goes from kFalse to set within it; a landing on a tick is
  // not counted.
  return after.step == script::Demonstration::Step::kCommand && before.state.Landed == kFalse &&
         after.state.Landed != kFalse;
}

// The board as the script laid it out, before anything was played.
const GameState& SetUp(const std::vector<Seen>& seen) {
  // The state taken at the first kShown step is the board as the script set it up.
  for (const Seen& step : seen)
    if (step.step == script::Demonstration::Step::kShown) return step.state;
  ADD_FAILURE() << "the script shows its board before it plays";
  return seen.front().state;
}

const Block& At(const GameState& state, int column, int row) {
  // The board is indexed by row first, so At takes its arguments column first, the other way round
  // from the array.
  return state.Board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// What each page claims, checked on the steps its demonstration played.
const std::map<std::string, std::function<void(const std::vector<Seen>&)>>& Claims() {
  // Keyed by the script's base name, and built only once because the map is static. Each entry
  // checks the steps one demonstration played.
  static const std::map<std::string, std::function<void(const std::vector<Seen>&)>> claims{
      {"steering",
       [](const std::vector<Seen>& seen) {
         bool moved_left_twice = false;
         bool dropped = false;
         for (std::size_t i = 1; i < seen.size(); ++i) {
           // The pair's first block reaching column 5 while the pair is still falling counts as
           // the two moves to the left.
           moved_left_twice |= seen[i].state.CurPair[0].X == 5 && seen[i].state.Landed == kFalse;
           dropped |= DroppedByKey(seen[i - 1], seen[i]);
         }
         EXPECT_TRUE(moved_left_twice);
         EXPECT_TRUE(dropped);
         // Moved, swapped, moved back one and dropped: the pair (1, 2) lies swapped on the floor.
         const GameState& end = seen.back().state;
         // The pair (1, 2) swapped and ended at rest: kind 2 at column 6 and kind 1 at column 7 of
         // row 14.
         EXPECT_EQ(At(end, 6, 14).Kind, 2);
         EXPECT_EQ(At(end, 7, 14).Kind, 1);
       }},
      {"lines",
       [](const std::vector<Seen>& seen) {
         int single_links = 0;
         int chains = 0;
         for (std::size_t i = 1; i < seen.size(); ++i) {
           // A step with one "Del" effect is a single link; a step with two or more is a chain,
           // and that step carries two points captions.
           const int removals = Count(seen[i].effects, "Del");
           if (removals == 1) ++single_links;
           if (removals < 2) continue;
           ++chains;
           // Later links score more: the second link's gain is larger than the first's.
           ASSERT_EQ(seen[i].scores.size(), 2u);
           // The first gain is measured from the points of the step before.
           const int first_gain = std::stoi(seen[i].scores[0]) - seen[i - 1].state.Points;
           const int second_gain = std::stoi(seen[i].scores[1]) - std::stoi(seen[i].scores[0]);
           EXPECT_GT(second_gain, first_gain);
         }
         EXPECT_EQ(single_links, 1) << "a row of three";
         EXPECT_EQ(chains, 1) << "a diagonal, then a chain";
         // The diagonal's three cells are empty at the end.
         const GameState& end = seen.back().state;
         EXPECT_EQ(At(end, 8, 14).Kind, 0);
         EXPECT_EQ(At(end, 9, 13).Kind, 0);
         EXPECT_EQ(At(end, 10, 12).Kind, 0);
       }},
      {"gravity",
       [](const std::vector<Seen>& seen) {
         EXPECT_EQ(SetUp(seen).Gravity, 0);
         EXPECT_EQ(seen.back().state.Gravity, 1) << "gravity turned left";
         bool dropped_left = false;
         for (std::size_t i = 1; i < seen.size(); ++i) {
           // Only drops made while gravity is 1 are checked, and the last such drop decides the
           // result. Column 1 is the left floor.
           if (seen[i].state.Gravity == 1 && DroppedByKey(seen[i - 1], seen[i]))
             dropped_left = seen[i].state.CurPair[0].X == 1 && seen[i].state.CurPair[1].X == 1;
         }
         EXPECT_TRUE(dropped_left) << "with gravity left a key drops the pair onto the left floor";
       }},
      {"levels",
       [](const std::vector<Seen>& seen) {
         EXPECT_EQ(SetUp(seen).Level, 1);
         EXPECT_EQ(seen.back().state.Level, 2);
         EXPECT_EQ(seen.back().state.Gravity, 0) << "a full turn ends pointing down";
         bool fifth_kind = false;
         for (const Seen& step : seen)
           fifth_kind |= step.state.NextPair[0].Kind == 5 || step.state.NextPair[1].Kind == 5;
         EXPECT_TRUE(fifth_kind) << "level 2 draws a fifth kind";
       }},
      {"danger",
       [](const std::vector<Seen>& seen) {
         // The bomb hits column 7, row 10, which the page's field holds a block in.
         std::size_t bomb = 0;
         while (bomb < seen.size() && Count(seen[bomb].effects, "out") == 0) ++bomb;
         ASSERT_LT(bomb, seen.size()) << "the bomb hit a block";
         const std::int16_t kind = At(seen[bomb].state, 7, 10).Kind;
         EXPECT_NE(kind, 0);
         // The hit block's Lock counts down by one on each turn of gravity: 2 when hit, 1 after
         // the first turn, 0 after the second.
         EXPECT_EQ(At(seen[bomb].state, 7, 10).Lock, 2);
         std::size_t first_turn = bomb;
         while (first_turn < seen.size() && seen[first_turn].state.Gravity == 0) ++first_turn;
         ASSERT_LT(first_turn, seen.size());
         EXPECT_EQ(At(seen[first_turn].state, 7, 10).Kind, kind) << "frozen, it stays where it is";
         EXPECT_EQ(At(seen[first_turn].state, 7, 10).Lock, 1);
         EXPECT_EQ(At(seen[first_turn].state, 7, 11).Kind, 0) << "the block below it slid left";
         std::size_t second_turn = first_turn;
         while (second_turn < seen.size() && seen[second_turn].state.Gravity == 1) ++second_turn;
         ASSERT_LT(second_turn, seen.size());
         EXPECT_EQ(seen[second_turn].state.Gravity, 2);
         EXPECT_EQ(At(seen[second_turn].state, 7, 10).Kind, 0) << "thawed, it slides";
         // With gravity at 2 the thawed block has slid along column 7 to row 1.
         EXPECT_EQ(At(seen[second_turn].state, 7, 1).Kind, kind);
         EXPECT_EQ(At(seen[second_turn].state, 7, 1).Lock, 0);
       }},
      {"game-over",
       [](const std::vector<Seen>& seen) {
         const Seen& end = seen.back();
         EXPECT_TRUE(end.start_enabled) << "the game is over";
         EXPECT_EQ(end.state.KeyReady, kFalse);
         EXPECT_EQ(end.state.HighName, "YOU");
         EXPECT_EQ(end.state.HighPoint, end.state.Points);
         // Every cell of the 14 by 14 field carries Mark -1 once the game is over.
         for (int row = 1; row <= 14; ++row)
           for (int column = 1; column <= 14; ++column) EXPECT_EQ(At(end.state, column, row).Mark, -1);
       }},
  };
  return claims;
}

TEST(HowToPlayDemonstrations, EachShowsWhatItsPageSaysWhenPlayedByTheRules) {
  std::vector<std::string> checked;
  for (const HowToPlayPage& page : HowToPlayPages()) {
    const std::string name = QFileInfo(page.script).completeBaseName().toStdString();
    SCOPED_TRACE(name);
    const std::string script = ReadResource(page.script);
    ASSERT_FALSE(script.empty()) << page.script.toStdString() << " is compiled in";
    const auto claim = Claims().find(name);
    ASSERT_NE(claim, Claims().end()) << "every page's demonstration has its claims checked";
    std::vector<Seen> seen;
    // If Play throws, the test stops here and the claim is never run on partial steps.
    ASSERT_NO_THROW(seen = Play(script));
    ASSERT_FALSE(seen.empty());
    claim->second(seen);
    checked.push_back(name);
  }
  EXPECT_EQ(checked.size(), Claims().size());
}

TEST(HowToPlayDemonstrations, TheCompiledInScriptsAreTheOnesInTheSourceTree) {
  for (const HowToPlayPage& page : HowToPlayPages()) {
    const QString name = QFileInfo(page.script).fileName();
    // KVZ_HOW_TO_PLAY_DIR is a string literal joined at compile time with the "/" before it.
    QFile source(QStringLiteral(KVZ_HOW_TO_PLAY_DIR "/") + name);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(ReadResource(page.script), source.readAll().toStdString()) << name.toStdString();
  }
}

class HowToPlayWindow : public ::testing::Test {
 protected:
  // The lifecycle is loaded and the main window shown before the help window is registered with
  // the pauser.
  void SetUp() override {
    rig.life.Load();
    rig.window.show();
    pauser.HoldWhileShown(help);
  }
  void Key(Qt::Key key) { QTest::keyClick(&help, key); }

  Rig rig;
  GamePauser pauser{rig.window, rig.qt.timer};
  HowToPlay help{rig.window};
};

TEST_F(HowToPlayWindow, OpensOnTheFirstPageWithItsDemonstrationPlaying) {
  EXPECT_FALSE(help.field().playing()) << "nothing plays while the window is closed";
  help.Open();
  EXPECT_TRUE(help.isVisible());
  EXPECT_TRUE(help.isWindow());
  EXPECT_EQ(help.page(), 0);
  EXPECT_TRUE(help.field().playing());
  // The demonstration moves: within a few seconds of its pace the falling pair has stepped.
  const std::int16_t first_row = help.field().shown_state().CurPair[0].Y;
  // Thirty advances is enough for the falling pair to have stepped at least once.
  for (int i = 0; i < 30; ++i) help.field().Advance();
  EXPECT_NE(help.field().shown_state().CurPair[0].Y, first_row);
}

TEST_F(HowToPlayWindow, TheArrowsAndPageKeysTurnThePagesWithinTheBookAndEscapeCloses) {
  help.Open();
  const int last = static_cast<int>(HowToPlayPages().size()) - 1;
  Key(Qt::Key_Left);
  EXPECT_EQ(help.page(), 0);
  Key(Qt::Key_Right);
  EXPECT_EQ(help.page(), 1);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(help.page(), 2);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(help.page(), 1);
  // Pressing right past the last page stays on the last page.
  for (int i = 0; i < last + 3; ++i) Key(Qt::Key_Right);
  EXPECT_EQ(help.page(), last);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(help.isVisible());
  EXPECT_FALSE(help.field().playing());
  // Opened again, it starts over from the first page.
  help.Open();
  EXPECT_EQ(help.page(), 0);
}

TEST_F(HowToPlayWindow, HoldsARunningGamePausedWhileOpenAndResumesItAfter) {
  rig.Click(rig.window.lblStart);
  ASSERT_TRUE(rig.qt.timer.running());
  help.Open();
  EXPECT_FALSE(rig.qt.timer.running());
  // 200 is the interval that the START click set.
  EXPECT_EQ(rig.state.SavedInterval, 200) << "paused as P A U S E pauses";
  Key(Qt::Key_Escape);
  EXPECT_TRUE(rig.qt.timer.running());
  EXPECT_EQ(rig.state.SavedInterval, 0);
}

TEST_F(HowToPlayWindow, LeavesAGameThePlayerPausedPaused) {
  rig.Click(rig.window.lblStart);
  rig.Click(rig.window.lblPause);
  help.Open();
  // close() releases the hold the same way Escape does, but the game the player paused stays
  // paused.
  help.close();
  EXPECT_FALSE(rig.qt.timer.running());
  EXPECT_EQ(rig.state.SavedInterval, 200);
}

}  // namespace
}  // namespace kvz::test
