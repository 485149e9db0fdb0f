// Watching a kept replay from the options menu.
#include "replay_menu.h"

#include <sys/stat.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QString>

#include "detached_start.h"
#include "options_menu.h"

namespace kvz {

namespace {

// Whether there is a replay to offer at `path`. The path keeps its own bytes, which need not be UTF-8 (a
// QString would not keep them); an empty one (no home at all) is never offered.
bool Watchable(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// The game starts again on the file; its arguments go as a list, never through a shell, so no file name
// can become a command. The new process tells a refused replay in a box of its own, and shows nothing when
// the file is already being watched.
void WatchReplay(QWidget* parent, const std::string& program, const std::string& file) {
  if (StartDetached({program, "--replay", file, "--refusal-box"})) return;
  auto* box = new QMessageBox(
      QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
      QStringLiteral("The replay cannot be shown: %1 could not be started.").arg(QString::fromUtf8(program.c_str())),
      QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

ReplayItems AddReplayItems(OptionsMenu& menu, const std::string& program, const std::string& last,
                           const std::string& record) {
  QWidget* parent = menu.menu().parentWidget();
  QAction* watch_last = menu.AddItem(QStringLiteral("Watch the last game"),
                                     [parent, program, last] { WatchReplay(parent, program, last); });
  QAction* watch_record = menu.AddItem(QStringLiteral("Watch the record game"),
                                       [parent, program, record] { WatchReplay(parent, program, record); });
  // A game's end writes the files while the program runs, so whether they exist is asked each time the
  // menu opens.
  const auto refresh = [watch_last, watch_record, last, record] {
    watch_last->setEnabled(Watchable(last));
    watch_record->setEnabled(Watchable(record));
  };
  refresh();
  QObject::connect(&menu.menu(), &QMenu::aboutToShow, &menu, refresh);
  return {watch_last, watch_record};
}

}  // namespace kvz
