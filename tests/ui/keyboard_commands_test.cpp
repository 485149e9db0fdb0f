// The keyboard commands in each state of the game: which click or close each key gives, and that the rules'
// key handler never sees them.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMessageBox>
#include <string>
#include <vector>

#include "game_pauser.h"
#include "keyboard_commands.h"
#include "options_menu.h"
#include "rig.h"
#include "window_scale.h"

namespace kvz::test {
namespace {

enum class State { kTitle, kPlaying, kPaused, kGameOver, kBoxOpen, kMenuOpen };
enum class Outcome { kNothing, kStart, kPause, kClose, kHowToPlay };

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

// Column order matters: each Row's outcomes array is read by the same index as this array.
constexpr KeyCase kKeys[] = {
    {"F2", Qt::Key_F2, Qt::NoModifier},        {"CtrlN", Qt::Key_N, Qt::ControlModifier},
    {"P", Qt::Key_P, Qt::NoModifier},          {"Pause", Qt::Key_Pause, Qt::NoModifier},
    {"CtrlQ", Qt::Key_Q, Qt::ControlModifier}, {"F1", Qt::Key_F1, Qt::NoModifier},
};

struct Row {
  State state;
  const char* state_name;
  // What each key of kKeys gives, in its order.
  Outcome outcomes[6];
};

constexpr Outcome N = Outcome::kNothing, S = Outcome::kStart, P = Outcome::kPause, C = Outcome::kClose,
                  H = Outcome::kHowToPlay;

// Title and GameOver start a game on F2 or Ctrl+N. Playing and Paused toggle pause on P or Pause.
// Ctrl+Q closes and F1 shows how to play in all four of these states. While a box or a menu is
// open, no key does anything.
constexpr Row kRows[] = {
    {State::kTitle, "Title", {S, S, N, N, C, H}},     {State::kPlaying, "Playing", {N, N, P, P, C, H}},
    {State::kPaused, "Paused", {N, N, P, P, C, H}},   {State::kGameOver, "GameOver", {S, S, N, N, C, H}},
    {State::kBoxOpen, "BoxOpen", {N, N, N, N, N, N}}, {State::kMenuOpen, "MenuOpen", {N, N, N, N, N, N}},
};

struct Case {
  Row row;
  KeyCase key;
  Outcome expected;
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Row& row : kRows)
    for (std::size_t k = 0; k < std::size(kKeys); ++k) cases.push_back({row, kKeys[k], row.outcomes[k]});
  return cases;
}

class KeyInState : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    WindowHandlers handlers;
    handlers.start = [this] {
      seen.push_back(Outcome::kStart);
      rig.life.ClickStart();
    };
    handlers.pause = [this] {
      seen.push_back(Outcome::kPause);
      rig.life.ClickPause();
    };
    // Exit pushes nothing to `seen`, so a C in the table is met only when close_steps runs.
    handlers.exit = [this] { rig.life.ClickExit(); };
    // Every code forwarded to the rules is kept; the test expects none, since command keys must
    // never reach HandleKey.
    handlers.key = [this](std::int16_t code) {
      keys_to_rules.push_back(code);
      rig.life.game().HandleKey(code);
    };
    handlers.close_steps = [this] {
      seen.push_back(Outcome::kClose);
      rig.life.Close();
    };
    rig.window.SetHandlers(std::move(handlers));
    rig.life.Load();
    rig.window.show();
  }

  // Puts the game in `state`, except the open box and menu, which only exist while the key is pressed.
  void Reach(State state) {
    // Title is where Load in SetUp leaves the game, so it needs no click. The box and the menu are
    // opened by the test itself.
    if (state == State::kTitle || state == State::kBoxOpen || state == State::kMenuOpen) return;
    rig.Click(rig.window.lblStart);
    if (state == State::kPaused) rig.Click(rig.window.lblPause);
    if (state == State::kGameOver) {
      rig.qt.timer.SetInterval(0);
      rig.life.GameOver();
    }
    // Clicking lblStart runs handlers.start, which pushes kStart; clearing here keeps the clicks
    // used to reach the state out of what the key is checked against.
    seen.clear();
  }

  // Presses the key on the panel, not on the play surface: the commands work whichever control has the focus.
  void Press(const KeyCase& key) { QTest::keyClick(rig.window.picData, key.key, key.modifiers); }

  Rig rig;
  int how_to_play = 0;
  // This member uses rig.window, so it has to stay declared after `rig`, which is built first.
  KeyboardCommands commands{rig.window, [this] {
                              seen.push_back(Outcome::kHowToPlay);
                              ++how_to_play;
                            }};
  std::vector<Outcome> seen;
  std::vector<std::int16_t> keys_to_rules;
};

TEST_P(KeyInState, GivesItsClickOrCloseOrNothingAndNeverReachesTheRules) {
  const Case& c = GetParam();
  Reach(c.row.state);
  if (c.row.state == State::kBoxOpen) {
    // The key is pressed from the WhenModalOpens callback, while the box is up, and the box is
    // closed afterwards.
    WhenModalOpens([this, &c](QWidget* box) {
      Press(c.key);
      box->close();
    });
    rig.qt.boxes.ShowSupport();
  } else if (c.row.state == State::kMenuOpen) {
    QMenu menu(&rig.window);
    menu.addAction(QStringLiteral("an item"));
    menu.popup(rig.window.mapToGlobal(QPoint(100, 100)));
    // The popup is not at once the active popup; waiting for it makes the key go to an open menu.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    Press(c.key);
    menu.close();
  } else {
    Press(c.key);
  }
  const std::vector<Outcome> expected =
      c.expected == Outcome::kNothing ? std::vector<Outcome>{} : std::vector<Outcome>{c.expected};
  EXPECT_EQ(seen, expected);
  // The streamed message is only evaluated when the check fails, that is when the vector is
  // non-empty, so front() always has an element to read.
  EXPECT_TRUE(keys_to_rules.empty()) << "the rules saw key code " << keys_to_rules.front();
  // What the click did is the lifecycle's own work.
  if (c.expected == Outcome::kStart) {
    EXPECT_TRUE(rig.qt.timer.running());
  } else if (c.expected == Outcome::kPause) {
    // Pause toggles. From Playing the timer stops, so running() is false and matches state !=
    // kPaused. From Paused it resumes, and both sides are true.
    EXPECT_EQ(rig.qt.timer.running(), c.row.state == State::kPaused);
  } else if (c.expected == Outcome::kClose) {
    EXPECT_FALSE(rig.window.isVisible());
  }
}

// Test names join the state and the key, for example "Paused_CtrlQ".
INSTANTIATE_TEST_SUITE_P(Table, KeyInState, ::testing::ValuesIn(AllCases()), [](const auto& case_info) {
  return std::string(case_info.param.row.state_name) + "_" + case_info.param.key.name;
});

// Shift is let through with P, but Ctrl is not. N and Q need Ctrl, while F2 and F1 refuse Alt and
// Shift. Arrows are never commands, so they still reach the rules.
TEST(KeyboardCommand, OnlyTheCommandKeysWithTheirOwnModifiersAreCommands) {
  EXPECT_EQ(CommandForKey(Qt::Key_P, Qt::ShiftModifier), KeyboardCommand::kPause);
  EXPECT_EQ(CommandForKey(Qt::Key_P, Qt::ControlModifier), KeyboardCommand::kNone);
  EXPECT_EQ(CommandForKey(Qt::Key_N, Qt::NoModifier), KeyboardCommand::kNone);
  EXPECT_EQ(CommandForKey(Qt::Key_Q, Qt::NoModifier), KeyboardCommand::kNone);
  EXPECT_EQ(CommandForKey(Qt::Key_F2, Qt::AltModifier), KeyboardCommand::kNone);
  EXPECT_EQ(CommandForKey(Qt::Key_F1, Qt::ShiftModifier), KeyboardCommand::kNone);
  for (const Qt::Key arrow : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down})
    EXPECT_EQ(CommandForKey(arrow, Qt::NoModifier), KeyboardCommand::kNone);
}

TEST(KeyboardCommand, AHeldPauseKeyTogglesOnceNotWithEveryRepeat) {
  Rig rig;
  KeyboardCommands commands{rig.window, [] {}};
  rig.life.Load();
  rig.window.show();
  rig.Click(rig.window.lblStart);
  // The last argument is the autorepeat flag. Only `first` should toggle; if a repeat toggled too,
  // the second one would resume the game.
  QKeyEvent first(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"), false);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"), true);
  QApplication::sendEvent(rig.window.picGame, &first);
  QApplication::sendEvent(rig.window.picGame, &repeat);
  QApplication::sendEvent(rig.window.picGame, &repeat);
  EXPECT_FALSE(rig.qt.timer.running());
  // 200 is the running interval, saved by the pause.
  EXPECT_EQ(rig.state.SavedInterval, 200);
}

class CommandMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.life.Load();
    rig.window.show();
    // The pauser holds the game while the options menu is shown, as test 277 relies on.
    // AddCommandItems puts the command items at the top of that menu.
    pauser.HoldWhileShown(options.menu());
    AddCommandItems(options, commands, rig.window);
  }
  void TearDown() override {
    if (options.menu().isVisible()) options.menu().close();
  }
  // The menu's items up to the first separator, as shown: text, key, greyed.
  std::vector<std::string> FirstSection() {
    std::vector<std::string> items;
    for (QAction* item : options.menu().actions()) {
      if (item->isSeparator()) break;
      // The expected strings show each item's text with a tab and its key label. " (greyed)" marks
      // a disabled item.
      items.push_back(item->text().toStdString() + (item->isEnabled() ? "" : " (greyed)"));
    }
    return items;
  }
  void OpenMenu() {
    options.Open(rig.window.mapToGlobal(QPoint(50, 50)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return options.menu().isVisible(); }));
  }
  // Chooses the item as the player does: highlighted, then Return; the menu closes before the item acts.
  void Choose(int index) {
    // The index counts from the top of the menu: 0 New game, 1 Pause, 2 How to play, 3 Quit.
    options.menu().setActiveAction(options.menu().actions().at(index));
    QTest::keyClick(&options.menu(), Qt::Key_Return);
  }

  Rig rig;
  WindowScale scale{rig.window};
  OptionsMenu options{rig.window, {rig.music_switch, rig.effects_switch, scale, rig.qt.timer}, Settings{}, {}};
  GamePauser pauser{rig.window, rig.qt.timer};
  int how_to_play = 0;
  KeyboardCommands commands{rig.window, [this] { ++how_to_play; }};
};

// Before a game, New game is available and Pause is greyed. Once START is clicked, the two swap.
TEST_F(CommandMenu, ComesFirstWithItsKeysAndGreysNewGameAndPauseWithTheirLabels) {
  OpenMenu();
  EXPECT_EQ(FirstSection(),
            (std::vector<std::string>{"&New game\tF2", "P&ause\tP (greyed)", "&How to play\tF1", "&Quit\tCtrl+Q"}));
  options.menu().close();
  rig.Click(rig.window.lblStart);
  OpenMenu();
  EXPECT_EQ(FirstSection(),
            (std::vector<std::string>{"&New game\tF2 (greyed)", "P&ause\tP", "&How to play\tF1", "&Quit\tCtrl+Q"}));
}

TEST_F(CommandMenu, PauseChosenDuringARunningGameLeavesItPausedAndChosenAgainResumesIt) {
  rig.Click(rig.window.lblStart);
  OpenMenu();
  EXPECT_FALSE(rig.qt.timer.running()) << "the open menu holds the game";
  Choose(1);
  EXPECT_FALSE(options.menu().isVisible());
  // The timer is still stopped after the menu has closed, and SavedInterval holds 200. This shows
  // that the item paused the game, not just the menu's hold.
  EXPECT_FALSE(rig.qt.timer.running());
  EXPECT_EQ(rig.state.SavedInterval, 200);
  OpenMenu();
  Choose(1);
  EXPECT_TRUE(rig.qt.timer.running());
}

TEST_F(CommandMenu, NewGameHowToPlayAndQuitDoWhatTheirKeysDo) {
  OpenMenu();
  // New game starts the timer. Then How to play runs the callback once, and Quit hides the window.
  Choose(0);
  EXPECT_TRUE(rig.qt.timer.running());
  OpenMenu();
  Choose(2);
  EXPECT_EQ(how_to_play, 1);
  OpenMenu();
  Choose(3);
  EXPECT_FALSE(rig.window.isVisible());
}

}  // namespace
}  // namespace kvz::test
