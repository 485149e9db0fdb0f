// Watching a kept replay from the options menu.
#include "replay_menu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>

#include "options_menu.h"

namespace kvz {

QStringList WatchArguments(bool music, bool effects, int scale) {
  QStringList arguments;
  if (!music) arguments << QStringLiteral("--no-music");
  if (!effects) arguments << QStringLiteral("--no-sound");
  arguments << QStringLiteral("--scale") << QString::number(scale);
  return arguments;
}

// The arguments go to the program as a list, never through a shell, so no file name can become a command.
bool WatchReplay(const QString& program, const QString& file, const QStringList& arguments) {
  return QProcess::startDetached(program, QStringList(arguments) << QStringLiteral("--replay") << file);
}

ReplayItems AddReplayItems(OptionsMenu& menu, const std::string& program, const std::string& last,
                           const std::string& record, WatchHooks hooks) {
  const QString program_path = QString::fromStdString(program);
  const QString last_path = QString::fromStdString(last);
  const QString record_path = QString::fromStdString(record);
  const auto watch = [program_path, hooks](const QString& file) {
    if (hooks.before) hooks.before();
    WatchReplay(program_path, file, hooks.arguments ? hooks.arguments() : QStringList());
  };
  QAction* watch_last = menu.AddItem(QStringLiteral("&Watch the last game"), [watch, last_path] { watch(last_path); });
  QAction* watch_record =
      menu.AddItem(QStringLiteral("Watch the &record game"), [watch, record_path] { watch(record_path); });
  // A game's end writes the files while the program runs, so whether they exist is asked each time the
  // menu opens.
  const auto refresh = [watch_last, watch_record, last_path, record_path] {
    watch_last->setEnabled(QFileInfo(last_path).isFile());
    watch_record->setEnabled(QFileInfo(record_path).isFile());
  };
  refresh();
  QObject::connect(&menu.menu(), &QMenu::aboutToShow, &menu, refresh);
  return {watch_last, watch_record};
}

}  // namespace kvz
