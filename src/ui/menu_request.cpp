// The player's ways of asking for a window's menu.
#include "menu_request.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include "main_window.h"

namespace kvz {

// Gives the screen point where a menu asked for on this window should open, or nullopt when the
// event is not such a request or is aimed at another window.
std::optional<QPoint> MenuRequested(const MainWindow& window, QObject* watched, QEvent* event) {
  if (!watched->isWidgetType() || !window.Owns(static_cast<QWidget*>(watched))) return std::nullopt;
  // For the 666 x 511 client area, center() is (332, 255); halved, (166, 127), then mapped to
  // screen coordinates.
  const QPoint middle = window.mapToGlobal(window.rect().center() / 2);
  switch (event->type()) {
    case QEvent::ContextMenu: {
      const auto* request = static_cast<QContextMenuEvent*>(event);
      // A menu raised by the keyboard or otherwise opens at `middle`, a mouse one at the pointer.
      return request->reason() == QContextMenuEvent::Mouse ? request->globalPos() : middle;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool menu_key = key->key() == Qt::Key_Menu;
      // Shift must be the only modifier held, so Ctrl+Shift+F10 asks for nothing.
      const bool shift_f10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
      if (menu_key || shift_f10) return middle;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

}  // namespace kvz
