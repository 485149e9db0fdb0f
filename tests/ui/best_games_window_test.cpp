// The Best games window offscreen: the empty line, the table with the newest game highlighted, watching
// by the button, a double-click and Enter, the statistics page, and the game held while it is open.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "best_games_file.h"
#include "best_games_window.h"
#include "game_pauser.h"
#include "rig.h"
#include "temp_dir.h"

namespace kvz::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own rig, a fresh folder holding the best-games file, and a window that asks
// `newest` for the game to highlight and records each replay path it is asked to play in
// `watched`. Members are built in the order they are declared, so folder_ exists before file, and
// file exists before window.
class BestWindow : public ::testing::Test {
 protected:
  // Adds a finished game and returns its entry.
  std::int64_t Add(std::int32_t score, std::int64_t milliseconds, std::int32_t chain, std::int64_t bombs) {
    best::EndedGame ended;
    ended.figures.game.score = score;
    ended.figures.game.level = 2;
    ended.figures.game.chain = chain;
    // Derived from the score so every column can be traced: 3000, 2200 and 1500 give 60, 44 and 30
    // removed, the sixth cell of each expected row.
    ended.figures.game.removed = score / 50;
    ended.figures.game.milliseconds = milliseconds;
    ended.figures.game.ended = 1'765'000'000 + score;
    ended.figures.bombs = bombs;
    // Half the bombs, rounded down: 8, 3 and 0 bombs give 4, 1 and 0 frozen, which sum to the 5
    // among the statistics.
    ended.figures.frozen = bombs / 2;
    // Only the 3000 game counts as a new record.
    ended.new_record = score == 3000;
    ended.record_name = "Kim";
    // The header and body are stored as that game's replay text; the returned entry is what
    // `newest` and ReplayPath take.
    return file.Add(ended, "# header\n", "start\n");
  }

  // Joins every column's text with '|' so that one comparison covers a whole row; this assumes
  // each cell has an item.
  QString Row(int row) {
    QStringList cells;
    for (int column = 0; column < window.table().columnCount(); ++column) {
      cells << window.table().item(row, column)->text();
    }
    return cells.join('|');
  }

  Rig rig;
  const kvz::testing::TempDir folder_;
  std::ostringstream complaints;
  best::BestGamesFile file{folder_.path(), complaints};
  std::int64_t newest = 0;
  std::vector<std::string> watched;
  BestGamesWindow window{rig.window, file, [this] { return newest; },
                         [this](const std::string& path) { watched.push_back(path); }};
};

TEST_F(BestWindow, AnEmptyTableSaysItFillsAsGamesEndAndOffersNothingToWatch) {
  window.Open();
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Best games");
  EXPECT_TRUE(window.empty_line().isVisible());
  EXPECT_EQ(window.empty_line().text(), "No games yet: the table fills as games end.");
  EXPECT_FALSE(window.table().isVisible());
  EXPECT_FALSE(window.watch_button().isEnabled());
  // Clicking the disabled button must not reach the watch callback.
  QTest::mouseClick(&window.watch_button(), Qt::LeftButton);
  EXPECT_TRUE(watched.empty());
  // Page 1 of the stack is the statistics page.
  window.pages().setCurrentIndex(1);
  EXPECT_EQ(window.statistic(0).text(), "0");
  EXPECT_EQ(window.statistic(2).text(), "0");
}

TEST_F(BestWindow, ShowsTheGamesBestFirstWithTheNewestHighlightedAndWatchesEachWayTheChosenOne) {
  // The games are added out of score order, so the table has to sort them itself. 61'000 ms shows
  // as 1:01, 3'723'000 as 1:02:03 and 200 as 0:00.
  Add(1500, 61'000, 1, 3);
  newest = Add(3000, 3'723'000, 3, 8);
  Add(2200, 200, 2, 0);
  window.Open();
  ASSERT_TRUE(window.table().isVisible());
  ASSERT_EQ(window.table().rowCount(), 3);
  // Converted to local time so the expectation holds in any time zone the test runs in.
  const QString ended = QDateTime::fromSecsSinceEpoch(1'765'003'000).toLocalTime().toString("yyyy-MM-dd HH:mm");
  EXPECT_EQ(Row(0), "1|3000|Kim|2|3|60|1:02:03|" + ended);
  EXPECT_TRUE(Row(1).startsWith("2|2200|Kim|2|2|44|0:00|")) << Row(1).toStdString();
  EXPECT_TRUE(Row(2).startsWith("3|1500||2|1|30|1:01|")) << Row(2).toStdString();
  // The game just played: bold and selected, and Watch plays its replay.
  EXPECT_TRUE(window.table().item(0, 1)->font().bold());
  EXPECT_FALSE(window.table().item(1, 1)->font().bold());
  ASSERT_TRUE(window.watch_button().isEnabled());
  QTest::mouseClick(&window.watch_button(), Qt::LeftButton);
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched.back(), file.ReplayPath(newest));

  // A double-click watches the game clicked; Enter the one selected.
  const QRect third = window.table().visualItemRect(window.table().item(2, 1));
  // The single click selects the third row before the double-click acts on it.
  QTest::mouseClick(window.table().viewport(), Qt::LeftButton, {}, third.center());
  QTest::mouseDClick(window.table().viewport(), Qt::LeftButton, {}, third.center());
  ASSERT_EQ(watched.size(), 2u);
  // games[2] is the third row, so the file loads its games in the same best-first order as the
  // table.
  EXPECT_EQ(watched.back(), file.ReplayPath(file.Load().games[2].id));
  window.table().selectRow(1);
  QTest::keyClick(&window.table(), Qt::Key_Return);
  ASSERT_EQ(watched.size(), 3u);
  EXPECT_EQ(watched.back(), file.ReplayPath(file.Load().games[1].id));

  // A replay that has gone cannot be watched.
  fs::remove(file.ReplayPath(file.Load().games[1].id));
  // The window is reopened so that it checks again which replays exist.
  window.Open();
  window.table().selectRow(1);
  EXPECT_FALSE(window.watch_button().isEnabled());
  QTest::keyClick(&window.table(), Qt::Key_Return);
  EXPECT_EQ(watched.size(), 3u);

  window.pages().setCurrentIndex(1);
  // 3 games; 61'000 + 3'723'000 + 200 ms = 3784 s = 1:03:04; the mean (1500 + 3000 + 2200) / 3 =
  // 2233 truncated; best 3000, best chain 3, level 2; 3 + 8 + 0 = 11 bombs and 1 + 4 + 0 = 5
  // frozen.
  const char* expected[] = {"3", "1:03:04", "2233", "3000", "3", "2", "11", "5"};
  for (int row = 0; row < BestGamesWindow::kStatistics; ++row) {
    EXPECT_EQ(window.statistic(row).text().toStdString(), expected[row]) << row;
  }
  // Nothing was written to the complaint stream while the file was read or written.
  EXPECT_EQ(complaints.str(), "");
}

TEST_F(BestWindow, HoldsARunningGamePausedWhileItIsOpen) {
  // This pauser is wired to the rig's window and timer, the same ones the START click drives.
  GamePauser pauser(rig.window, rig.qt.timer);
  pauser.HoldWhileShown(window);
  rig.Click(rig.window.lblStart);
  ASSERT_TRUE(rig.qt.timer.running());
  window.Open();
  EXPECT_FALSE(rig.qt.timer.running());
  // A non-zero saved interval shows the game was paused the way the P A U S E button pauses it.
  EXPECT_NE(rig.state.SavedInterval, 0);
  // Escape closes the window, and the closing releases the hold.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(rig.qt.timer.running());
}

TEST(BestGamesPlayTime, ShowsMinutesAndSecondsAndHoursOnlyWhenThereAreAny) {
  // Milliseconds are truncated to whole seconds: 59'999 shows as 0:59. 36'061'000 is 10 h 1 min 1
  // s, so the hours appear only once there are any.
  EXPECT_EQ(PlayTime(0), "0:00");
  EXPECT_EQ(PlayTime(59'999), "0:59");
  EXPECT_EQ(PlayTime(600'000), "10:00");
  EXPECT_EQ(PlayTime(3'600'000), "1:00:00");
  EXPECT_EQ(PlayTime(36'061'000), "10:01:01");
}

}  // namespace
}  // namespace kvz::test
