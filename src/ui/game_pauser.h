// Holds a running game paused, as a click on P A U S E would, while a window or menu of ours is open.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace kvz {

class MainWindow;
class QtTimer;

class GamePauser final : public QObject {
 public:
  GamePauser(MainWindow& window, QtTimer& timer);

  // Holds nest. The first pauses a running, unpaused game and remembers that it did.
  void Hold();
  // When the last hold ends, resumes the game if a hold paused it and it is still paused: a game the player
  // resumed, restarted or lost meanwhile is left as it is, and one the player had paused stays paused.
  void Release();
  // Pauses a running game as a click on P A U S E would, and for good: the player resumes it. A game a hold
  // paused stays paused when the hold ends.
  void PauseForGood();
  // Holds while `widget` (a menu, a box or a window of ours) is shown; hidden or destroyed releases it.
  void HoldWhileShown(QWidget& widget);

  int holds() const { return holds_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Paused() const;
  bool Running() const;
  void Released(QObject* widget);

  MainWindow& window_;
  QtTimer& timer_;
  int holds_ = 0;
  bool paused_by_us_ = false;
  std::vector<QObject*> holding_;  // the widgets shown now that hold the game
};

}  // namespace kvz
