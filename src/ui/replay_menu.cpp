// Watching a kept replay from the options menu.
#include "replay_menu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <string_view>

#include "detached_start.h"
#include "options_menu.h"
#include "settings.h"

namespace kvz {

namespace {

// Where the game's window stands reaches the watch in its environment: a place, not an option of its own.
constexpr char kBesideVariable[] = "KAVOLENZ_REPLAY_BESIDE";

// Whether there is a replay to offer at `path`. The path keeps its own bytes, which need not be UTF-8 (a
// QString would not keep them); an empty one (no home at all) is never offered.
bool Watchable(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// This process's environment for the watch: the place beside the game's window in place of any inherited.
std::vector<std::string> WatchEnvironment(QRect beside) {
  const std::string_view name = kBesideVariable;
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    if (!(variable.substr(0, name.size()) == name && variable.substr(name.size(), 1) == "="))
      environment.emplace_back(variable);
  }
  if (beside.isValid()) {
    const QString place = QStringLiteral("%1=%2,%3,%4,%5")
                              .arg(QLatin1String(kBesideVariable))
                              .arg(beside.x())
                              .arg(beside.y())
                              .arg(beside.width())
                              .arg(beside.height());
    environment.push_back(place.toStdString());
  }
  return environment;
}

}  // namespace

std::vector<std::string> WatchArguments(bool music, bool effects, int scale) {
  std::vector<std::string> arguments;
  // The flags by their own table, so the watch never gets one the game no longer takes.
  if (!music) arguments.emplace_back(kOptions[OptionIndex(&Settings::music)].flag);
  if (!effects) arguments.emplace_back(kOptions[OptionIndex(&Settings::effects)].flag);
  arguments.emplace_back(kOptions[OptionIndex(&Settings::scale)].flag);
  arguments.push_back(std::to_string(scale));
  return arguments;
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

// The game starts again on the file; its arguments go as a list, never through a shell, so no file name
// can become a command. The new process tells a refused replay in a box of its own, and shows nothing when
// the file is already being watched.
void WatchReplay(QWidget* parent, const std::string& program, const std::string& file, const WatchHooks& hooks) {
  if (hooks.before) hooks.before();
  std::vector<std::string> command{program};
  if (hooks.arguments) {
    for (std::string& argument : hooks.arguments()) command.push_back(std::move(argument));
  }
  for (const char* argument : {"--replay", file.c_str(), "--refusal-box"}) command.emplace_back(argument);
  if (StartDetached(command, WatchEnvironment(hooks.beside ? hooks.beside() : QRect()))) return;
  auto* box = new QMessageBox(
      QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
      QStringLiteral("The replay cannot be shown: %1 could not be started.").arg(QString::fromUtf8(program.c_str())),
      QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

ReplayItems AddReplayItems(OptionsMenu& menu, const std::string& program, const std::string& last,
                           const std::string& record, WatchHooks hooks) {
  QWidget* parent = menu.menu().parentWidget();
  QAction* watch_last = menu.AddItem(QStringLiteral("&Watch the last game"),
                                     [parent, program, last, hooks] { WatchReplay(parent, program, last, hooks); });
  QAction* watch_record = menu.AddItem(QStringLiteral("Watch the &record game"), [parent, program, record, hooks] {
    WatchReplay(parent, program, record, hooks);
  });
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
