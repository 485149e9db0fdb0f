// Holds a running game paused while a window or menu of ours is open.
#include "game_pauser.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "main_window.h"
#include "qt_ports.h"

namespace kvz {

GamePauser::GamePauser(MainWindow& window, QtTimer& timer) : window_(window), timer_(timer) {}

// The window's own labels tell the game's state: P A U S E is enabled only while a game is on, and the tick
// stops only while that game is paused.
bool GamePauser::Running() const { return window_.lblPause->isEnabled() && timer_.running(); }
bool GamePauser::Paused() const { return window_.lblPause->isEnabled() && !timer_.running(); }

void GamePauser::Hold() {
  if (holds_++ > 0) return;
  paused_by_us_ = Running();
  if (paused_by_us_) emit window_.lblPause->clicked();
}

void GamePauser::Release() {
  if (holds_ == 0 || --holds_ > 0) return;
  if (paused_by_us_ && Paused()) emit window_.lblPause->clicked();
  paused_by_us_ = false;
}

void GamePauser::PauseForGood() {
  if (holds_ > 0 && paused_by_us_) {
    paused_by_us_ = false;
    return;
  }
  if (Running()) emit window_.lblPause->clicked();
}

void GamePauser::HoldWhileShown(QWidget& widget) {
  widget.installEventFilter(this);
  connect(&widget, &QObject::destroyed, this, [this](QObject* gone) { Released(gone); });
  if (widget.isVisible()) {
    holding_.push_back(&widget);
    Hold();
  }
}

void GamePauser::Released(QObject* widget) {
  const auto found = std::find(holding_.begin(), holding_.end(), widget);
  if (found == holding_.end()) return;
  holding_.erase(found);
  Release();
}

bool GamePauser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && std::find(holding_.begin(), holding_.end(), watched) == holding_.end()) {
    holding_.push_back(watched);
    Hold();
  } else if (event->type() == QEvent::Hide) {
    Released(watched);
  }
  return false;
}

}  // namespace kvz
