// The options menu's way to the kept replays: "Watch the last game" and "Watch the record game", each
// greyed while its file does not exist, each opening the replay in a window of its own.
#pragma once

#include <string>

class QAction;
class QWidget;

namespace kvz {

class OptionsMenu;

struct ReplayItems {
  QAction* last;
  QAction* record;
};

// Adds the two items to `menu`. `last` and `record` are the replay files (their own bytes, UTF-8 or not;
// empty when there is no folder for them, and then never offered); `program` is the game's own executable,
// started again with "--replay FILE --refusal-box" so the game being played stays as it is.
ReplayItems AddReplayItems(OptionsMenu& menu, const std::string& program, const std::string& last,
                           const std::string& record);

// Starts `program` again with "--replay FILE --refusal-box" to watch `file` (its own bytes) in a window of
// its own; a program that cannot be started is told in a box over `parent`.
void WatchReplay(QWidget* parent, const std::string& program, const std::string& file);

}  // namespace kvz
