// The player's ways of asking for a window's menu: a right click, the keyboard's Menu key and Shift+F10.
#pragma once

#include <QPoint>
#include <optional>

class QEvent;
class QObject;

namespace kvz {

class MainWindow;

// Where the menu asked for by `event` (sent to `watched`, a widget of `window`) opens, in global coordinates:
// under the pointer for a click, near the window's middle for a key. Nothing for any other event.
std::optional<QPoint> MenuRequested(const MainWindow& window, QObject* watched, QEvent* event);

}  // namespace kvz
