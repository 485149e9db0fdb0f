// The Best games window: the ten best games with their dates, each one's replay a click away, and the
// player's statistics on a page of their own.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "best_games.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace kvz {

namespace best {
class BestGamesFile;
}

class BestGamesWindow final : public QWidget {
 public:
  // `last_entry` answers the entry the last game of this run made (0 for none), shown highlighted;
  // `watch` opens a replay file (its path's own bytes) in the replay window.
  BestGamesWindow(QWidget& parent, best::BestGamesFile& file, std::function<std::int64_t()> last_entry,
                  std::function<void(const std::string&)> watch);

  // Reads the file again, since a game's end or another copy of the game may have changed it, and
  // shows the window in front.
  void Open();
  // Watches the selected game, or the game in `row`, when its replay is there.
  void WatchSelected();
  void WatchRow(int row);

  // For the tests.
  QTableWidget& table() { return *table_; }
  QLabel& empty_line() { return *empty_; }
  QPushButton& watch_button() { return *watch_button_; }
  QTabWidget& pages() { return *pages_; }
  QLabel& statistic(int row) { return *statistics_[row]; }
  static constexpr int kStatistics = 8;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill(const best::BestGames& games);
  void SelectionChanged();

  best::BestGamesFile& file_;
  std::function<std::int64_t()> last_entry_;
  std::function<void(const std::string&)> watch_;
  best::BestGames shown_;
  QTabWidget* pages_;
  QStackedWidget* list_or_empty_;
  QTableWidget* table_;
  QLabel* empty_;
  QPushButton* watch_button_;
  QLabel* statistics_[kStatistics];
};

// "1:05" or "2:03:04": hours only when there are any.
QString PlayTime(std::int64_t milliseconds);

}  // namespace kvz
