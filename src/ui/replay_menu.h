// The options menu's way to the kept replays: "Watch the last game" and "Watch the record game", each
// greyed while its file does not exist, each opening the replay in a window of its own. Every watch the game
// starts (these items, the best games) goes through WatchReplay.
#pragma once

#include <QRect>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QWidget;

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
  std::function<std::vector<std::string>()> arguments;
  // The game window's frame, which the watch's window opens beside.
  std::function<QRect()> beside;
};

// The frame of the game window a watch was opened from, as WatchReplay passes it; invalid when the
// program was not started from a game's menu.
QRect WatchedFrom();

// The options that give a watch this run's music, sound effects and size.
std::vector<std::string> WatchArguments(bool music, bool effects, int scale);

// Runs the hooks, then starts `program` again on its own with `arguments` and "--replay FILE
// --refusal-box" to watch `file` (its path's own bytes, UTF-8 or not) in a window of its own, beside the
// hooks' frame; the game being played stays as it is. A program that cannot be started is told in a box
// over `parent`.
void WatchReplay(QWidget* parent, const std::string& program, const std::string& file, const WatchHooks& hooks = {});

// Adds the two items to `menu`. `last` and `record` are the replay files (their own bytes; empty when there
// is no folder for them, and then never offered); `program` is the game's own executable.
ReplayItems AddReplayItems(OptionsMenu& menu, const std::string& program, const std::string& last,
                           const std::string& record, WatchHooks hooks = {});

}  // namespace kvz
