// The options menu's way to the kept replays: "Watch the last game" and "Watch the record game", each
// greyed while its file does not exist, each opening the replay in a window of its own.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QAction;

namespace kvz {

class OptionsMenu;

struct ReplayItems {
  QAction* last;
  QAction* record;
};

// What the game does as a watch starts: `before` runs first (the game pauses), and `arguments` gives the
// options the watching program is started with (this run's sound and size).
struct WatchHooks {
  std::function<void()> before;
  std::function<QStringList()> arguments;
  // The game window's frame, which the watch's window opens beside.
  std::function<QRect()> beside;
};

// The frame of the game window a watch was opened from, as WatchReplay passes it; invalid when the
// program was not started from a game's menu.
QRect WatchedFrom();

// The options that give a watch this run's music, sound effects and size.
QStringList WatchArguments(bool music, bool effects, int scale);

// Starts `program` on its own with "--replay FILE" after `arguments`; the game being played stays as it
// is. Returns whether the program started.
bool WatchReplay(const QString& program, const QString& file, const QStringList& arguments, QRect beside = {});

// Adds the two items to `menu`. `last` and `record` are the replay files; `program` is the game's own
// executable, started again with "--replay FILE" so the game being played stays as it is.
ReplayItems AddReplayItems(OptionsMenu& menu, const std::string& program, const std::string& last,
                           const std::string& record, WatchHooks hooks = {});

}  // namespace kvz
