// The box that tells why a replay cannot be watched, for a watch started from the options menu: nobody
// reads the stderr of a process the menu starts.
#pragma once

#include <QString>

namespace kvz {

// Shows `reason` (the file, perhaps its line, and what is wrong) in a warning box and returns once it is
// closed. The application must exist.
void ShowReplayRefusal(const QString& reason);

}  // namespace kvz
