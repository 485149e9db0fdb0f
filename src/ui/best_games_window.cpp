// The Best games window, drawn with the toolkit's own widgets; the table and its file know no Qt.
#include "best_games_window.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "best_games_file.h"

namespace kvz {

namespace {

// Column indexes in the order the header labels are set. kColumns comes last, so it counts them
// (eight); the table is created with that many columns and the highlighting loop runs over all of
// them.
enum Column { kRank, kScore, kName, kLevel, kChain, kRemoved, kTime, kEnded, kColumns };

// A read-only cell: selectable and enabled but not editable. It is right-aligned by default so
// numbers line up, and the name and date columns pass left alignment instead. The table takes
// ownership through setItem.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(alignment);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

// Whole seconds only; the milliseconds left over are dropped, so 999 ms gives "0:00". Minutes are
// padded to two digits only when hours are shown. For example, 65,400 ms is 65 s, giving "1:05".
// 7,384,000 ms is 7384 s: 2 hours, 7384 / 60 % 60 = 3 minutes and 7384 % 60 = 4 seconds, giving
// "2:03:04".
QString PlayTime(std::int64_t milliseconds) {
  const std::int64_t seconds = milliseconds / 1000;
  const std::int64_t hours = seconds / 3600;
  const QString minutes_seconds = QStringLiteral("%1:%2")
                                      .arg(seconds / 60 % 60, hours > 0 ? 2 : 1, 10, QChar('0'))
                                      .arg(seconds % 60, 2, 10, QChar('0'));
  return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutes_seconds) : minutes_seconds;
}

// Only builds the widgets; nothing is read from the file until Open. The table and the empty line
// share a stack, so exactly one of them shows, and Fill picks which.
BestGamesWindow::BestGamesWindow(QWidget& parent, best::BestGamesFile& file, std::function<std::int64_t()> last_entry,
                                 std::function<void(const std::string&)> watch)
    : QWidget(&parent, Qt::Window), file_(file), last_entry_(std::move(last_entry)), watch_(std::move(watch)) {
  setWindowTitle(QStringLiteral("Best games"));
  pages_ = new QTabWidget(this);

  auto* games_page = new QWidget;
  list_or_empty_ = new QStackedWidget;
  table_ = new QTableWidget(0, kColumns);
  table_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Score"), QStringLiteral("Name"),
                                     QStringLiteral("Level"), QStringLiteral("Chain"), QStringLiteral("Blocks"),
                                     QStringLiteral("Time"), QStringLiteral("Ended")});
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setWordWrap(false);
  empty_ = new QLabel(QStringLiteral("No games yet: the table fills as games end."));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  list_or_empty_->addWidget(table_);
  list_or_empty_->addWidget(empty_);
  watch_button_ = new QPushButton(QStringLiteral("&Watch"));
  auto* close = new QPushButton(QStringLiteral("&Close"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(watch_button_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* games_layout = new QVBoxLayout(games_page);
  games_layout->addWidget(list_or_empty_);
  games_layout->addLayout(buttons);
  pages_->addTab(games_page, QStringLiteral("&Best games"));

  auto* statistics_page = new QWidget;
  auto* form = new QFormLayout(statistics_page);
  // The order must match the values array in Fill, row for row.
  const QString names[kStatistics] = {QStringLiteral("Games played:"),  QStringLiteral("Time played:"),
                                      QStringLiteral("Average score:"), QStringLiteral("Best score:"),
                                      QStringLiteral("Longest chain:"), QStringLiteral("Highest level:"),
                                      QStringLiteral("Bombs dropped:"), QStringLiteral("Blocks frozen:")};
  for (int row = 0; row < kStatistics; ++row) {
    statistics_[row] = new QLabel;
    form->addRow(names[row], statistics_[row]);
  }
  auto* counted = new QLabel(QStringLiteral("Counted over every game that reached its end."));
  counted->setWordWrap(true);
  form->addRow(counted);
  pages_->addTab(statistics_page, QStringLiteral("&Statistics"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);

  // The Watch button is re-checked at every selection change, because whether a replay exists is
  // decided per game.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  // Enter and a double-click (or the platform's single click) activate a row.
  connect(table_, &QTableWidget::activated, this, [this](const QModelIndex& index) { WatchRow(index.row()); });
  connect(watch_button_, &QPushButton::clicked, this, [this] { WatchSelected(); });
  // Close only hides the window; the same window is shown again by Open, which reloads the file.
  connect(close, &QPushButton::clicked, this, [this] { hide(); });
  resize(620, 380);
}

// Escape hides the window just as Close does; every other key goes on to QWidget.
void BestGamesWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The window is refilled and returned to the first tab on every call. It is repositioned only when
// hidden, so a window the player has moved keeps its place while it stays open.
void BestGamesWindow::Open() {
  Fill(file_.Load());
  pages_->setCurrentIndex(0);
  if (!isVisible()) {
    // Over the game's window, where the player is looking, rather than wherever the desktop puts it.
    const QWidget* game = parentWidget();
    // The window is centred on the game's centre in screen coordinates. At the 620 by 380 size set
    // in the constructor, its top-left lands 310 px left of and 190 px above that point.
    move(game->mapToGlobal(game->rect().center()) - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  activateWindow();
  // The table takes focus so that the arrow keys and Enter work at once.
  table_->setFocus();
}

// A copy of the games is kept in shown_ so that table rows map back to game ids for watching. Rows
// follow the order the file gives, and the rank is the row plus one.
void BestGamesWindow::Fill(const best::BestGames& games) {
  shown_ = games;
  // The id is 0 when there is no callback or no entry of this run; the check below never
  // highlights an id of 0.
  const std::int64_t newest = last_entry_ ? last_entry_() : 0;
  table_->clearContents();
  table_->setRowCount(static_cast<int>(games.games.size()));
  int highlighted = -1;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const best::BestGame& game = games.games[static_cast<std::size_t>(row)];
    // The end time is stored as seconds since the epoch and is shown in local time.
    const QDateTime ended = QDateTime::fromSecsSinceEpoch(game.ended).toLocalTime();
    table_->setItem(row, kRank, Cell(QString::number(row + 1)));
    table_->setItem(row, kScore, Cell(QString::number(game.score)));
    table_->setItem(row, kName, Cell(QString::fromStdString(game.name), Qt::AlignLeft | Qt::AlignVCenter));
    table_->setItem(row, kLevel, Cell(QString::number(game.level)));
    table_->setItem(row, kChain, Cell(QString::number(game.chain)));
    table_->setItem(row, kRemoved, Cell(QString::number(game.removed)));
    table_->setItem(row, kTime, Cell(PlayTime(game.milliseconds)));
    table_->setItem(row, kEnded,
                    Cell(ended.toString(QStringLiteral("yyyy-MM-dd HH:mm")), Qt::AlignLeft | Qt::AlignVCenter));
    // Every cell of the row is bold on pale yellow with black text, so the highlighted row reads
    // the same under any palette. The row is then selected below.
    if (game.id == newest && newest != 0) {
      highlighted = row;
      for (int column = 0; column < kColumns; ++column) {
        QTableWidgetItem* item = table_->item(row, column);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        item->setBackground(QColor(255, 236, 150));
        item->setForeground(Qt::black);
      }
      table_->item(row, kRank)->setToolTip(QStringLiteral("The game just played"));
    }
  }
  table_->resizeColumnsToContents();
  // The cast gives both branches one pointer type, because a QLabel* and a QTableWidget* have no
  // common type for the conditional.
  list_or_empty_->setCurrentWidget(games.games.empty() ? static_cast<QWidget*>(empty_) : table_);
  // The highlighted row is selected, else the first row, else nothing. SelectionChanged is also
  // called directly, so the button is set even when the selection did not change, as with an empty
  // table.
  table_->clearSelection();
  if (highlighted >= 0) {
    table_->selectRow(highlighted);
  } else if (!games.games.empty()) {
    table_->selectRow(0);
  }
  SelectionChanged();

  const best::Statistics& s = games.statistics;
  // The order must match the names array in the constructor.
  const QString values[kStatistics] = {
      QString::number(s.games),      PlayTime(s.milliseconds),         QString::number(best::AverageScore(s)),
      QString::number(s.best_score), QString::number(s.longest_chain), QString::number(s.highest_level),
      QString::number(s.bombs),      QString::number(s.frozen)};
  for (int row = 0; row < kStatistics; ++row) statistics_[row]->setText(values[row]);
}

// Watch is enabled only when the selected row maps to a shown game and that game's replay exists
// as a regular file on disk at this moment.
void BestGamesWindow::SelectionChanged() {
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  bool watchable = false;
  if (!selected.isEmpty()) {
    const auto row = static_cast<std::size_t>(selected.first()->row());
    watchable = row < shown_.games.size() &&
                QFileInfo(QFile::decodeName(file_.ReplayPath(shown_.games[row].id).c_str())).isFile();
  }
  watch_button_->setEnabled(watchable);
}

// Selection is single-row, so the first selected item's row is the selected row.
void BestGamesWindow::WatchSelected() {
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  if (!selected.isEmpty()) WatchRow(selected.first()->row());
}

// Rows outside the shown games do nothing. The file is checked again because it may have gone
// since the row was selected; the raw byte path, not the QString, is passed to watch_.
void BestGamesWindow::WatchRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.games.size()) return;
  const std::string replay = file_.ReplayPath(shown_.games[static_cast<std::size_t>(row)].id);
  if (QFileInfo(QFile::decodeName(replay.c_str())).isFile()) watch_(replay);
}

}  // namespace kvz
