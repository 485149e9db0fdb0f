// The options menu through the window: its shortcuts, music and effects off and on, the pause when the
// window is deactivated, and the window at twice its size.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "key_codes.h"
#include "options_menu.h"
#include "replay_menu.h"
#include "replay_refusal.h"
#include "replay_shelf.h"
#include "rig.h"
#include "window_scale.h"

namespace kvz::test {
namespace {

bool IsGameKey(std::int16_t code) { return std::find(keys::kAll.begin(), keys::kAll.end(), code) != keys::kAll.end(); }

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game's key handler, watched: every code the rules would be given is kept.
    WindowHandlers handlers;
    handlers.start = [this] { rig.life.ClickStart(); };
    handlers.pause = [this] { rig.life.ClickPause(); };
    handlers.exit = [this] { rig.life.ClickExit(); };
    handlers.copy = [this] { rig.life.ClickCopy(); };
    handlers.key = [this](std::int16_t code) {
      received.push_back(code);
      rig.life.game().HandleKey(code);
    };
    handlers.close_steps = [this] { rig.life.Close(); };
    rig.window.SetHandlers(std::move(handlers));
    rig.life.Load();
    rig.window.show();
    rig.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window));
    rig.sound.log.clear();
  }
  void TearDown() override {
    if (options.menu().isVisible()) options.menu().close();
  }

  Rig rig;
  WindowScale scale{rig.window};
  std::vector<SettingsEdit> edits;
  OptionsMenu options{rig.window,
                      {rig.music_switch, rig.effects_switch, scale, rig.qt.timer},
                      Settings{},
                      [this](const SettingsEdit& edit) { edits.push_back(edit); }};
  std::vector<std::int16_t> received;
};

// What the saved edits make of the defaults.
Settings Applied(const std::vector<SettingsEdit>& edits) {
  Settings settings;
  for (const SettingsEdit& edit : edits) edit(settings);
  return settings;
}

TEST_F(Options, TheMenuShowsEveryOptionCheckedAsInForceWithItsShortcut) {
  EXPECT_TRUE(options.music()->isChecked());
  EXPECT_EQ(options.music()->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
  EXPECT_TRUE(options.effects()->isChecked());
  EXPECT_EQ(options.effects()->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
  EXPECT_TRUE(options.pause_on_focus_loss()->isCheckable());
  EXPECT_FALSE(options.pause_on_focus_loss()->isChecked());
  EXPECT_TRUE(options.size(1)->isChecked());
  EXPECT_FALSE(options.size(2)->isChecked());
  EXPECT_FALSE(options.size(3)->isChecked());
  EXPECT_EQ(options.about()->text(), QStringLiteral("&About KavolenZ"));
  EXPECT_TRUE(edits.empty());
}

// Each on/off option of the table has its item, in the table's order at the top of the menu: its text and
// shortcut, checked as the settings in force say; toggling it edits that option alone and switches what it
// switches at once. A new on/off option needs its row here.
TEST_F(Options, EachOnOffOptionsItemFollowsTheTableAndTheSettingsInForce) {
  struct ItemCase {
    bool Settings::*member;
    QString label;
    QString shortcut;
    // Whether what the item switches at once is on; empty for an option read only when it matters.
    std::function<bool()> live;
  };
  const ItemCase cases[] = {
      {&Settings::music, QStringLiteral("&Music"), QStringLiteral("Ctrl+M"), [this] { return rig.music_switch.on(); }},
      {&Settings::effects, QStringLiteral("Sound &effects"), QStringLiteral("Ctrl+E"),
       [this] { return rig.effects_switch.on(); }},
      {&Settings::pause_on_focus_loss, QStringLiteral("&Pause when the window loses focus"), QString(), {}},
  };
  std::size_t items = 0;
  for (const Option& option : kOptions) items += option.menu_label.empty() ? 0U : 1U;
  ASSERT_EQ(items, std::size(cases)) << "an on/off option of the table without a row here, or the reverse";

  // Every on/off option away from its default, for a menu made on such settings.
  Settings turned;
  for (const ItemCase& c : cases) turned.*c.member = !(Settings{}.*c.member);
  OptionsMenu on_turned{rig.window, {rig.music_switch, rig.effects_switch, scale, rig.qt.timer}, turned, {}};

  const QList<QAction*> actions = options.menu().actions();
  for (std::size_t at = 0; at < std::size(cases); ++at) {
    const ItemCase& c = cases[at];
    QAction* item = options.item(c.member);
    ASSERT_NE(item, nullptr) << c.label.toStdString();
    SCOPED_TRACE(c.label.toStdString());
    EXPECT_EQ(actions.value(static_cast<qsizetype>(at)), item);
    EXPECT_EQ(item->text(), c.label);
    EXPECT_EQ(item->shortcut(), QKeySequence(c.shortcut));
    EXPECT_TRUE(item->isCheckable());
    const bool by_default = Settings{}.*c.member;
    EXPECT_EQ(item->isChecked(), by_default);
    EXPECT_EQ(on_turned.item(c.member)->isChecked(), !by_default);

    edits.clear();
    item->trigger();
    Settings expected;
    expected.*c.member = !by_default;
    EXPECT_EQ(Applied(edits), expected);
    if (c.live) {
      EXPECT_EQ(c.live(), !by_default);
    }
    item->trigger();
    EXPECT_EQ(Applied(edits), Settings{});
    if (c.live) {
      EXPECT_EQ(c.live(), by_default);
    }
  }
}

// Each way of asking for the menu opens it, and no key of any of them reaches the rules as a game key.
TEST_F(Options, ShortcutsAndMenuKeysActWithoutReachingTheRules) {
  rig.Click(rig.window.lblStart);
  const auto pair_before = rig.state.CurPair;

  QTest::keyClick(rig.window.picGame, Qt::Key_M, Qt::ControlModifier);
  EXPECT_FALSE(options.music()->isChecked());
  QTest::keyClick(rig.window.picGame, Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(options.effects()->isChecked());
  QTest::keyClick(rig.window.picGame, Qt::Key_M, Qt::ControlModifier);
  QTest::keyClick(rig.window.picGame, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(options.music()->isChecked());
  EXPECT_TRUE(options.effects()->isChecked());
  EXPECT_EQ(edits.size(), 4U);

  QTest::keyClick(rig.window.picGame, Qt::Key_Menu);
  EXPECT_TRUE(options.menu().isVisible());
  options.menu().close();
  QTest::keyClick(rig.window.picGame, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(options.menu().isVisible());
  options.menu().close();
  QTest::keyClick(rig.window.lblStart, Qt::Key_Menu);
  EXPECT_TRUE(options.menu().isVisible());
  options.menu().close();

  EXPECT_TRUE(std::none_of(received.begin(), received.end(), IsGameKey)) << received.size() << " game keys";
  EXPECT_EQ(rig.state.CurPair, pair_before);
  // The watch itself sees game keys.
  rig.Key(Qt::Key_Left);
  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0], keys::kLeft);
}

TEST_F(Options, ARightClickAnywhereOpensTheMenu) {
  for (QWidget* where :
       {static_cast<QWidget*>(rig.window.picGame->canvas()), static_cast<QWidget*>(rig.window.lblStart),
        static_cast<QWidget*>(rig.window.lblVS), static_cast<QWidget*>(rig.window.picData->canvas())}) {
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), where->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(where, &click);
    EXPECT_TRUE(options.menu().isVisible()) << where->metaObject()->className();
    options.menu().close();
  }
  // A right click is no click on a label.
  QTest::mouseClick(rig.window.lblStart, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_TRUE(rig.window.lblStart->isEnabled());
  EXPECT_EQ(rig.state.Points, 0);
  EXPECT_EQ(rig.qt.timer.Interval(), 0);
}

TEST_F(Options, MusicOffStopsTheSongAtOnceAndOnAgainStartsItOnlyDuringAGame) {
  // The title screen: switching never starts a song.
  options.music()->trigger();
  options.music()->trigger();
  EXPECT_TRUE(rig.music.log.empty());

  rig.Click(rig.window.lblStart);
  ASSERT_EQ(rig.music.log.size(), 1U);
  const std::string song = rig.music.log[0];
  options.music()->trigger();
  EXPECT_EQ(rig.music.log, (std::vector<std::string>{song, "music-stop"}));
  EXPECT_FALSE(Applied(edits).music);
  options.music()->trigger();
  EXPECT_EQ(rig.music.log, (std::vector<std::string>{song, "music-stop", song}));
  EXPECT_TRUE(Applied(edits).music);
}

// Drops the falling pair until the game ends, with the name entry (any score is a new high score)
// cancelled.
void PlayToTheEnd(Rig& rig) {
  rig.state.HighPoint = -1;
  WhenModalOpens([](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
  for (int i = 0; i < 400 && rig.qt.timer.Interval() != 0; ++i) {
    rig.Key(Qt::Key_Down);
    rig.life.game().GameTick();
  }
}

TEST_F(Options, EffectsOffSilenceEveryRequestIncludingTheGameOverWait) {
  rig.Click(rig.window.lblStart);
  options.effects()->trigger();
  PlayToTheEnd(rig);
  ASSERT_EQ(rig.qt.timer.Interval(), 0) << "the game did not end";
  EXPECT_TRUE(rig.sound.log.empty()) << rig.sound.log.front();

  options.effects()->trigger();
  rig.Click(rig.window.lblStart);
  rig.Key(Qt::Key_Down);
  ASSERT_FALSE(rig.sound.log.empty());
  EXPECT_EQ(rig.sound.log.front(), "sound Touch");
  EXPECT_TRUE(Applied(edits).effects);
}

TEST_F(Options, PauseOnDeactivationPausesARunningGameOnlyAndOnlyWhenChosen) {
  auto deactivate = [this] {
    QEvent away(QEvent::WindowDeactivate);
    QApplication::sendEvent(&rig.window, &away);
  };
  rig.Click(rig.window.lblStart);
  // Off by default: the game runs on.
  deactivate();
  EXPECT_EQ(rig.qt.timer.Interval(), 200);

  options.pause_on_focus_loss()->trigger();
  EXPECT_TRUE(Applied(edits).pause_on_focus_loss);
  deactivate();
  // The PAUSE click itself: the interval is saved and the tick stops.
  EXPECT_EQ(rig.qt.timer.Interval(), 0);
  EXPECT_EQ(rig.state.SavedInterval, 200);
  EXPECT_FALSE(rig.qt.timer.running());
  // A paused game stays paused: a second deactivation is no second click.
  deactivate();
  EXPECT_EQ(rig.state.SavedInterval, 200);
  // The player resumes with PAUSE as usual.
  rig.Click(rig.window.lblPause);
  EXPECT_EQ(rig.qt.timer.Interval(), 200);

  // Outside a game nothing happens.
  PlayToTheEnd(rig);
  ASSERT_FALSE(rig.window.lblPause->isEnabled());
  deactivate();
  EXPECT_EQ(rig.state.SavedInterval, 0);
  EXPECT_TRUE(rig.window.lblStart->isEnabled());
}

TEST_F(Options, TwiceTheSizeShowsEveryPixelAsACrispSquareAndTheGameRunsOn) {
  rig.Click(rig.window.lblStart);
  rig.life.game().GameTick();
  const QImage x1 = rig.Shot();
  ASSERT_EQ(x1.size(), QSize(666, 511));

  options.size(2)->trigger();
  EXPECT_EQ(rig.window.size(), QSize(1332, 1022));
  EXPECT_EQ(Applied(edits).scale, 2);
  EXPECT_TRUE(rig.qt.timer.running());
  const QImage x2 = rig.Shot();
  ASSERT_EQ(x2.size(), QSize(1332, 1022));
  // Every field cell is a 64 x 64 square of its tile's colours, each pixel doubled without blending.
  const QImage wall = rig.Tile("BG_0").scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const QImage floor = rig.Tile("BG_1").scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_EQ(x2.copy(0, 0, 64, 64), wall);
  EXPECT_EQ(x2.copy(64 * 3, 64 * 9, 64, 64), floor);
  // And the whole window likewise, panel, labels and text included.
  EXPECT_EQ(x2, x1.scaled(1332, 1022, Qt::IgnoreAspectRatio, Qt::FastTransformation));

  // The game goes on at twice the size: a drop shows at once where it landed.
  rig.Key(Qt::Key_Down);
  const QImage dropped = rig.Shot();
  EXPECT_NE(dropped, x2);
  EXPECT_EQ(rig.state.Landed, -1);

  // Back to the own size, pixel for pixel what the window shows without the option.
  options.size(1)->trigger();
  EXPECT_EQ(rig.window.size(), QSize(666, 511));
  EXPECT_EQ(rig.Shot().scaled(1332, 1022, Qt::IgnoreAspectRatio, Qt::FastTransformation), dropped);
  EXPECT_EQ(rig.window.picGame->canvas()->mapTo(&rig.window, QPoint(0, 0)), QPoint(0, 0));
  rig.Key(Qt::Key_Left);
  EXPECT_FALSE(received.empty());
}

TEST_F(Options, ThreeTimesTheSizeAndAClickOnTheEnlargedStartLabel) {
  options.size(3)->trigger();
  EXPECT_EQ(rig.window.size(), QSize(1998, 1533));
  // S T A R T stands at (518, 72) + (10, 10) at its own size: three times that on the screen.
  QWidget* view = rig.window.childAt(3 * (512 + 2 + 6 + 10), 3 * (2 + 70 + 10));
  ASSERT_NE(view, nullptr);
  QTest::mouseClick(view, Qt::LeftButton, {}, view->mapFrom(&rig.window, QPoint(3 * 530, 3 * 82)));
  EXPECT_FALSE(rig.window.lblStart->isEnabled());
  EXPECT_EQ(rig.qt.timer.Interval(), 200);
}

TEST_F(Options, AboutNamesTheVersionAndTheSupportAddress) {
  QString text;
  WhenModalOpens([&text](QWidget* box) {
    text = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  options.about()->trigger();
  EXPECT_TRUE(text.contains(QStringLiteral("KavolenZ 0.")));
  EXPECT_TRUE(text.contains(QStringLiteral("support@kavolenz.example")));
}

// The two replay items sit in the menu greyed until their file exists, and a game's end that writes one
// while the program runs lights its item the next time the menu opens.
TEST_F(Options, TheReplayItemsAreGreyedUntilTheirFileExists) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string last = folder.filePath(QStringLiteral("last.kvz")).toStdString();
  const std::string record = folder.filePath(QStringLiteral("record.kvz")).toStdString();
  const ReplayItems items = AddReplayItems(options, "/nonexistent/kavolenz", last, record);
  EXPECT_EQ(items.last->text(), QStringLiteral("&Watch the last game"));
  EXPECT_EQ(items.record->text(), QStringLiteral("Watch the &record game"));
  EXPECT_TRUE(options.menu().actions().contains(items.last));
  EXPECT_FALSE(items.last->isEnabled());
  EXPECT_FALSE(items.record->isEnabled());

  std::ofstream(last) << "start\n";
  options.Open(rig.window.mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return options.menu().isVisible(); }, 2000));
  EXPECT_TRUE(items.last->isEnabled());
  EXPECT_FALSE(items.record->isEnabled());
}

// With neither HOME nor XDG_DATA_HOME there is no replay folder, and "/last.kvz" is no replay of ours.
TEST_F(Options, WithoutAReplayFolderTheReplayItemsStayGreyed) {
  std::ostringstream complaints;
  const replay::ReplayShelf no_home("", complaints);
  EXPECT_EQ(no_home.LastPath(), "");
  EXPECT_EQ(no_home.RecordPath(), "");
  const ReplayItems items = AddReplayItems(options, "/nonexistent/kavolenz", no_home.LastPath(), no_home.RecordPath());
  options.Open(rig.window.mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return options.menu().isVisible(); }, 2000));
  EXPECT_FALSE(items.last->isEnabled());
  EXPECT_FALSE(items.record->isEnabled());
}

// A data folder whose name is not UTF-8 (a QString would turn those bytes into U+FFFD): the item is
// offered, and the game is started on the replay with the path's own bytes.
TEST_F(Options, AReplayInAFolderWhoseNameIsNotUtf8IsOfferedAndWatchedByItsOwnBytes) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  namespace fs = std::filesystem;
  const std::string root = temporary.path().toStdString();
  const std::string folder = root + "/data-\xff\xfe";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string last = folder + "/last.kvz";
  std::ofstream(last) << "start\n";
  // Stands in for the game: writes the arguments it was given, one a line.
  const std::string program = root + "/fake-kavolenz";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << root << "/arguments.tmp'\nmv '" << root
                         << "/arguments.tmp' '" << root << "/arguments'\n";
  fs::permissions(program, fs::perms::owner_all);

  const ReplayItems items = AddReplayItems(options, program, last, folder + "/record.kvz");
  EXPECT_TRUE(items.last->isEnabled());
  EXPECT_FALSE(items.record->isEnabled());
  items.last->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(root + "/arguments"); }, 10000)) << "the game was not started";
  std::ifstream in(root + "/arguments", std::ios::binary);
  const std::string arguments{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(arguments, "--replay\n" + last + "\n--refusal-box\n");
  // No box: the start worked.
  EXPECT_EQ(rig.window.findChild<QMessageBox*>(), nullptr);
}

TEST_F(Options, AGameThatCannotBeStartedAgainIsToldInABox) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const std::string last = temporary.filePath(QStringLiteral("last.kvz")).toStdString();
  std::ofstream(last) << "start\n";
  const ReplayItems items = AddReplayItems(options, "/nonexistent/kavolenz", last, "");
  items.last->trigger();
  auto* box = rig.window.findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("The replay cannot be shown: /nonexistent/kavolenz could not be started."));
  box->close();
}

// The watch process tells a refused replay in a box, where the menu's player sees it.
TEST(ReplayRefusal, TheBoxSaysWhyTheReplayCannotBeWatched) {
  QString shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    shown = box->text();
    box->accept();
  });
  ShowReplayRefusal(QStringLiteral("last.kvz, line 3: a NUL byte: this is no replay but some other kind of file"));
  EXPECT_EQ(shown, QStringLiteral("This replay cannot be watched.\n\nlast.kvz, line 3: a NUL byte: this is no replay "
                                  "but some other kind of file"));
}

}  // namespace
}  // namespace kvz::test
