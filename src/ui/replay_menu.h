// The options menu's way to the kept replays: "Watch the last game" and "Watch the record game", each
// greyed while its file does not exist, each opening the replay in a window of its own.
#pragma once

#include <string>

class QAction;
class QString;

namespace kvz {

class OptionsMenu;

struct ReplayItems {
  QAction* last;
  QAction* record;
};

// Adds the two items to `menu`. `last` and `record` are the replay files; `program` is the game's own
// executable, started again with "--replay FILE" so the game being played stays as it is.
ReplayItems AddReplayItems(OptionsMenu& menu, const std::string& program, const std::string& last,
                           const std::string& record);

// Starts `program` again with "--replay FILE" to watch `file` in a window of its own.
void WatchReplay(const QString& program, const QString& file);

}  // namespace kvz
