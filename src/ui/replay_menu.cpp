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

namespace {

// Where the game's window stands reaches the watch in its environment: a place, not an option of its own.
constexpr char kBesideVariable[] = "KAVOLENZ_REPLAY_BESIDE";

}  // namespace

// The arguments go to the program as a list, never through a shell, so no file name can become a command.
bool WatchReplay(const QString& program, const QString& file, const QStringList& arguments, QRect beside) {
  QProcess watch;
  watch.setProgram(program);
  watch.setArguments(QStringList(arguments) << QStringLiteral("--replay") << file);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QString::fromLatin1(kBesideVariable));
  if (beside.isValid()) {
    environment.insert(
        QString::fromLatin1(kBesideVariable),
        QStringLiteral("%1,%2,%3,%4").arg(beside.x()).arg(beside.y()).arg(beside.width()).arg(beside.height()));
  }
  watch.setProcessEnvironment(environment);
  return watch.startDetached();
}

QRect WatchedFrom() {
  const QStringList parts = qEnvironmentVariable(kBesideVariable).split(QLatin1Char(','));
  if (parts.size() != 4) return {};
  int numbers[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    numbers[i] = parts[i].toInt(&ok);
    if (!ok) return {};
  }
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

ReplayItems AddReplayItems(OptionsMenu& menu, const std::string& program, const std::string& last,
                           const std::string& record, WatchHooks hooks) {
  const QString program_path = QString::fromStdString(program);
  const QString last_path = QString::fromStdString(last);
  const QString record_path = QString::fromStdString(record);
  const auto watch = [program_path, hooks](const QString& file) {
    if (hooks.before) hooks.before();
    WatchReplay(program_path, file, hooks.arguments ? hooks.arguments() : QStringList(),
                hooks.beside ? hooks.beside() : QRect());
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
