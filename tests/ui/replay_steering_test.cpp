// The replay's own window: a title that names it, its keys and menu, the notice at its end, the replayed
// game's buttons greyed; and the game underneath, paused when a watch opens from its menu.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <fstream>

#include "game_pauser.h"
#include "null_ports.h"
#include "options_menu.h"
#include "recorded_game.h"
#include "replay_file.h"
#include "replay_menu.h"
#include "replay_playback.h"
#include "replay_window.h"
#include "rig.h"
#include "window_scale.h"

namespace kvz::test {
namespace {

// ReplayTitle reads the script's first comment line and the file name. A complete header gives the
// title its recorded time and final score; anything less falls back to the file name.
TEST(ReplayTitle, NamesTheGamesDateAndScoreOrElseTheFile) {
  EXPECT_EQ(ReplayTitle("# KavolenZ 0.202 replay, recorded 2026-12-14 10:00:07 UTC, final score 1250\nstart\n",
                        QStringLiteral("last.kvz")),
            QStringLiteral("KavolenZ replay — 2026-12-14 10:00:07 UTC, 1250"));
  // A file written by hand, or with a damaged first line, is named by its file.
  EXPECT_EQ(ReplayTitle("start\n", QStringLiteral("mine.kvz")), QStringLiteral("KavolenZ replay — mine.kvz"));
  // A date without time and zone, and a score that is no number, both make the header unreadable,
  // so the file name is used.
  EXPECT_EQ(ReplayTitle("# KavolenZ 0.202 replay, recorded 2026-12-14, final score many\n", QStringLiteral("x.kvz")),
            QStringLiteral("KavolenZ replay — x.kvz"));
}

// Each test gets a replay window already started on a recorded game with a valid header, over a
// shown and active main window, so key clicks reach the play surface.
class Steering : public ::testing::Test {
 protected:
  void SetUp() override {
    // The header gives the title its time and its score of 300; the recorded game supplies every
    // line after it.
    script = "# KavolenZ 0.202 replay, recorded 2026-12-14 10:00:07 UTC, final score 300\n" +
             kvz::testing::PlayRecordedGame(5, 100).script;
    // CheckReplay yields nothing on a valid script. This stops the fixture before a window is
    // built on a script that the added header has broken.
    ASSERT_FALSE(replay::CheckReplay(script));
    steering = std::make_unique<ReplayWindow>(state, window, scale, sound, music, "/nonexistent/kavolenz", script,
                                              QStringLiteral("last.kvz"), replay::ReplayOptions{});
    steering->Start();
    window.show();
    window.activateWindow();
    // Every test's key clicks, and the close test's Esc, need an active window. The fixture fails
    // here once rather than in each test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    // The cast lets callers pass plain int key codes.
    QTest::keyClick(window.picGame, static_cast<Qt::Key>(key), modifiers);
  }
  // Plays on as fast as the window repaints until the end.
  void PlayToTheEnd() {
    // From pace 1 the pace test's ladder runs 1, 2, 4, 8, 16, then fastest, which is five presses.
    // Eight presses leave room and stay at fastest.
    for (int i = 0; i < 8; ++i) Key(Qt::Key_Plus);
    ASSERT_TRUE(steering->pace().fastest);
    // Even at the fastest pace the whole recorded game takes repaints to get through, so the wait
    // allows a minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steering->playback().replay_ended(); }, 60'000));
  }

  std::string script;
  GameState state;
  MainWindow window;
  WindowScale scale{window};
  NullSound sound;
  sim::RecordingPorts music;
  // Declared last, the ReplayWindow is built after, and destroyed before, the state, window, scale
  // and ports it is given.
  std::unique_ptr<ReplayWindow> steering;
};

TEST_F(Steering, TheTitleSaysItIsAReplayAndTheGamesButtonsAreGreyed) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("KavolenZ replay — 2026-12-14 10:00:07 UTC, 300"));
  // The replayed game's own panel buttons stay greyed for the whole watch; the end test checks the
  // same three after the end.
  for (PanelLabel* label : {window.lblStart, window.lblPause, window.lblExit}) EXPECT_TRUE(label->greyed());
  // A click on the greyed E X I T neither closes the window nor asks anything.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, window.lblExit->mapTo(&window, QPoint(10, 10)));
  EXPECT_TRUE(window.isVisible());
}

TEST_F(Steering, SpacePausesAndResumesPlusAndMinusChangeThePaceHomeStartsAgain) {
  // Two ticks show the playback is under way before the pause is tried.
  ASSERT_TRUE(QTest::qWaitFor([&] { return steering->playback().ticks() >= 2; }, 5000));
  Key(Qt::Key_Space);
  EXPECT_TRUE(steering->playback().paused());
  EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" — paused")));
  // The tick count taken at the pause must not move during half a second of waiting.
  const long held = steering->playback().ticks();
  QTest::qWait(500);
  EXPECT_EQ(steering->playback().ticks(), held);
  Key(Qt::Key_Space);
  EXPECT_FALSE(steering->playback().paused());
  // The resume is proven by ticks passing the held count, not by the flag alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return steering->playback().ticks() > held; }, 5000));

  // The ladder: 1 -> 2 -> 4, then down to 0.25 and no further; up to the fastest and no further.
  const double up[] = {2, 4};
  for (double pace : up) {
    Key(Qt::Key_Plus);
    EXPECT_EQ(steering->pace().speed, pace);
  }
  EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("(×4)")));
  // The second 0.25 shows the slowest rung is a floor: another Minus leaves the pace there.
  const double down[] = {2, 1, 0.5, 0.25, 0.25};
  for (double pace : down) {
    Key(Qt::Key_Minus);
    EXPECT_EQ(steering->pace().speed, pace);
  }
  // From 0.25, fastest is seven presses away (0.5, 1, 2, 4, 8, 16, fastest); the other three must
  // stay at fastest.
  for (int i = 0; i < 10; ++i) Key(Qt::Key_Plus);
  EXPECT_TRUE(steering->pace().fastest);
  EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("(fastest)")));
  Key(Qt::Key_Minus);
  EXPECT_FALSE(steering->pace().fastest);
  // Leaving fastest drops to the top numbered rung.
  EXPECT_EQ(steering->pace().speed, 16);

  // Home plays it again from its first line.
  Key(Qt::Key_Minus);
  // With the press above, four Minus presses bring 16 down through 8, 4 and 2 to 1, so the ticks
  // can be watched at an ordinary pace.
  Key(Qt::Key_Minus);
  Key(Qt::Key_Minus);
  Key(Qt::Key_Minus);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steering->playback().ticks() >= 3; }, 5000));
  Key(Qt::Key_Home);
  // Home restarts from the first line, so the count falls back below three and the playback is
  // playing, neither ended nor paused.
  EXPECT_LT(steering->playback().ticks(), 3);
  EXPECT_TRUE(steering->playback().playing());
}

TEST_F(Steering, APauseHushesTheMusicAndTheResumeBringsBackTheSameSong) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return steering->playback().ticks() >= 2; }, 5000));
  ASSERT_FALSE(music.log.empty());
  // The last logged request is the song in play. Songs are logged as "music <name>" and silence as
  // "music-stop".
  const std::string song = music.log.back();
  ASSERT_EQ(song.rfind("music ", 0), 0U) << song;
  ASSERT_NE(song, "music-stop");
  Key(Qt::Key_Space);
  // The pause silences the music at once, not on a later tick.
  EXPECT_EQ(music.log.back(), "music-stop");
  const long held = steering->playback().ticks();
  QTest::qWait(300);
  // No song restarts while paused.
  EXPECT_EQ(music.log.back(), "music-stop");
  Key(Qt::Key_Space);
  // The resume repeats the very song request that was playing.
  EXPECT_EQ(music.log.back(), song);
  // The replayed game goes on, and its close still ends the song.
  ASSERT_TRUE(QTest::qWaitFor([&] { return steering->playback().ticks() > held; }, 5000));
  PlayToTheEnd();
  // The replayed game's own close still stops the music at the end.
  EXPECT_EQ(music.log.back(), "music-stop");
}

TEST_F(Steering, AtTheEndTheTitleSaysSoAndANonModalNoticeOffersToWatchAgainOrClose) {
  PlayToTheEnd();
  EXPECT_TRUE(
      window.windowTitle().startsWith(QStringLiteral("KavolenZ replay — 2026-12-14 10:00:07 UTC, 300 — ended")));
  QMessageBox* notice = steering->end_notice();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  // A non-modal notice leaves the replay window taking keys, which the notice's own text points
  // the player to.
  EXPECT_EQ(notice->windowModality(), Qt::NonModal);
  EXPECT_TRUE(notice->text().contains(QStringLiteral("Home watches it again")));
  for (PanelLabel* label : {window.lblStart, window.lblPause, window.lblExit}) EXPECT_TRUE(label->greyed());
  // Watch again from the notice: the notice goes, the replay plays from the start.
  for (QAbstractButton* button : notice->buttons())
    if (button->text() == QStringLiteral("&Watch again")) button->click();
  // The notice is waited for rather than checked at once, since it may go only after the event
  // loop turns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return steering->end_notice() == nullptr; }, 2000));
  EXPECT_TRUE(steering->playback().playing());
  EXPECT_FALSE(window.windowTitle().contains(QStringLiteral("ended")));
}

TEST_F(Steering, TheRightClickAndTheMenuKeyOpenTheMenuWithTheSameKeys) {
  // The context-menu event goes straight to the play surface, with its local and global points
  // matching.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(100, 100), window.mapToGlobal(QPoint(100, 100)));
  QCoreApplication::sendEvent(window.picGame, &click);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steering->menu().isVisible(); }, 2000));
  QStringList shown;
  for (QAction* item : steering->menu().actions())
    if (!item->isSeparator()) shown << item->text() + QLatin1Char('|') + item->shortcut().toString();
  EXPECT_EQ(shown, QStringList(
                       {"&Pause|Space", "&Faster|+", "&Slower|-", "&Watch again|Home", "Window si&ze|", "&Close|Esc"}));
  steering->menu().close();
  Key(Qt::Key_Menu);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steering->menu().isVisible(); }, 2000));
  steering->menu().close();
}

TEST_F(Steering, TheSizeSubmenuOpensOnTheSizeInForce) {
  QMenu* sizes = nullptr;
  for (QAction* item : steering->menu().actions())
    if (item->text() == QStringLiteral("Window si&ze")) sizes = item->menu();
  ASSERT_NE(sizes, nullptr);
  // Two, then one: the second pass must move the mark off the first size.
  for (int factor : {2, 1}) {
    scale.Set(factor);
    ASSERT_EQ(scale.factor(), factor);
    steering->menu().popup(window.mapToGlobal(QPoint(10, 10)));
    sizes->popup(window.mapToGlobal(QPoint(40, 40)));
    ASSERT_NE(sizes->activeAction(), nullptr) << factor;
    // The active item on opening must be the size in force, ×2 then ×1, and it must be checked.
    EXPECT_EQ(sizes->activeAction()->text(), QStringLiteral("×&%1").arg(factor));
    EXPECT_TRUE(sizes->activeAction()->isChecked());
    sizes->close();
    // Both menus close on each pass, so the next popup opens afresh.
    steering->menu().close();
  }
}

TEST_F(Steering, EscCtrlWAndCtrlQCloseTheWindow) {
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_W, Qt::ControlModifier}, {Qt::Key_Q, Qt::ControlModifier}};
  for (const auto& [key, modifiers] : keys) {
    // Each key closes the window, so it is shown and activated again before the next key.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Key(key, modifiers);
    // The failure names the key sequence, such as Ctrl+W.
    EXPECT_FALSE(window.isVisible()) << QKeySequence(key | modifiers).toString().toStdString();
  }
}

// The watch opened from the game's menu: the running game pauses and stays paused, and the watching
// program is given this run's options and the game window's place.
TEST(WatchFromTheMenu, PausesTheGameAndPassesThisRunsSoundAndSize) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString said = folder.filePath(QStringLiteral("said"));
  const QString program = folder.filePath(QStringLiteral("watch.sh"));
  // The shell script writes its arguments and the beside variable into "said", where the test
  // reads what the watching program was given.
  std::ofstream(program.toStdString()) << "#!/bin/sh\necho \"$@ beside=$KAVOLENZ_REPLAY_BESIDE\" > '"
                                       << said.toStdString() << "'\n";
  // Owner read, write and execute let the script be run as a program.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const std::string last = folder.filePath(QStringLiteral("last.kvz")).toStdString();
  // A last replay of just "start"; it is only passed to the program, not played here.
  std::ofstream(last) << "start\n";

  Rig rig;
  WindowScale scale{rig.window};
  GamePauser pauser(rig.window, rig.qt.timer);
  OptionsMenu options{rig.window, {rig.music_switch, rig.effects_switch, scale, rig.qt.timer, &pauser}, Settings{}, {}};
  // The menu holds the game paused for as long as it is shown.
  pauser.HoldWhileShown(options.menu());
  // The three callbacks pause the game for good, give this run's watch arguments (music and sound
  // off, scale 2), and give the window's rectangle for the beside variable.
  const ReplayItems items =
      AddReplayItems(options, program.toStdString(), last, folder.filePath(QStringLiteral("none")).toStdString(),
                     {[&pauser] { pauser.PauseForGood(); }, [] { return WatchArguments(false, false, 2); },
                      [] { return QRect(10, 20, 668, 535); }});
  rig.life.Load();
  rig.window.show();
  rig.Click(rig.window.lblStart);
  // START sets the game timer running, so a pause can be seen.
  ASSERT_TRUE(rig.qt.timer.running());

  // From the open menu, as the player does it: the menu's own hold ends as it closes.
  options.Open(rig.window.mapToGlobal(QPoint(100, 100)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return options.menu().isVisible(); }, 2000));
  // The open menu's hold has stopped the timer.
  EXPECT_FALSE(rig.qt.timer.running());
  options.menu().close();
  items.last->trigger();
  // The menu's hold ended as it closed, yet the timer stays stopped: PauseForGood outlasts the
  // hold.
  EXPECT_FALSE(rig.qt.timer.running());
  EXPECT_TRUE(rig.window.lblPause->isEnabled());
  QTest::qWait(300);
  EXPECT_FALSE(rig.qt.timer.running()) << "the game underneath runs on";

  // The program runs on its own, so the test waits for its output file to fill.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(said).size() > 0; }, 5000));
  QFile file(said);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The first three arguments come from WatchArguments(false, false, 2), and beside is the
  // rectangle as left, top, width, height.
  EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(),
            QStringLiteral("--no-music --no-sound --scale 2 --replay %1 --refusal-box beside=10,20,668,535")
                .arg(QString::fromStdString(last)));
  // With music and sound both on, only the scale pair remains; each --no flag appears only for a
  // switched-off port.
  EXPECT_EQ(WatchArguments(true, true, 1), std::vector<std::string>({"--scale", "1"}));
}

}  // namespace
}  // namespace kvz::test
