// formMain: the play surface, the side panel with its labels, bars and images, the hidden tile sheet,
// the key preview and the program's close steps, run once.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "widgets.h"

class QDialog;

namespace kvz {

// What the window hands on; main wires each to the lifecycle.
struct WindowHandlers {
  std::function<void()> start, pause, exit, copy;  // the panel's labels, clicked
  std::function<void(std::int16_t)> key;           // a game key code, auto-repeats included
  std::function<void()> close_steps;               // run at most once per program, as it closes
};

class MainWindow final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 666;
  static constexpr int kClientHeight = 511;

  MainWindow();
  ~MainWindow() override;

  void SetHandlers(WindowHandlers handlers);
  // A game key from elsewhere than the keyboard (a game pad), handled as a key-down.
  void GameKey(std::int16_t code);
  // Whether `widget` is this window or one of its controls, wherever the client area is shown.
  bool Owns(const QWidget* widget) const;

  // Centres the window on its screen by its outer size, kept inside the screen's available area so the
  // title bar stays reachable on a screen smaller than the window. Before the first show the window
  // manager's frame is not known yet, so the centring is done once more when the framed window first
  // moves.
  void CentreOnScreen();
  // From now on CentreOnScreen places the window beside `other` (a frame in screen coordinates) instead,
  // so it does not cover that window.
  void PlaceBeside(QRect other) { beside_ = other; }

  // Runs the close steps unless they ran already or are skipped; every way the program closes comes
  // through here.
  void RunCloseStepsOnce();
  // Closes the program from outside (a termination signal): the close steps, then `leave_loop`. With a
  // box open, the box is answered first: the name entry as if Enter was pressed, any other as if it was
  // cancelled; the step that opened it finishes (a new high score is recorded) and the close steps follow
  // once it has.
  void CloseFromOutside(std::function<void()> leave_loop);
  // Runs `box` modally; `enter_if_closed_from_outside` says how CloseFromOutside answers it. Returns what
  // exec() returns.
  int RunModal(QDialog& box, bool enter_if_closed_from_outside);
  // The program quits without the close steps (EXIT answered Yes has saved already).
  void SkipCloseSteps() { close_steps_done_ = true; }

  // The client area at its own size, holding every control; the window shows it as it is, or
  // enlarged (see WindowScale).
  QWidget* form;
  PictureSurface* picGame;
  PictureSurface* picData;
  PictureSurface* picNext;
  QImage picImage;  // the tile sheet, never shown

  PanelLabel* lblStart;
  PanelLabel* lblPause;
  PanelLabel* lblVS;
  PanelLabel* lblExit;
  PanelLabel* lblPointIndex;
  PanelLabel* lblPoints;
  PanelLabel* lblHighIndex;
  PanelLabel* lblHighPoint;
  PanelLabel* lblNext;
  FilledShape* shpIcon;
  std::array<FramedImage*, 4> imgG;
  PanelLabel* lblG;
  FilledShape* shpG;
  PanelLabel* lblD;
  FilledShape* shpD;
  FramedImage* imgLogo;
  std::array<PanelLabel*, 2> lblTitle;
  PanelLabel* lblVersion;
  PanelLabel* lblCopy;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void BuildPanel();
  WindowHandlers handlers_;
  // Run or skipped: either way they never run again.
  bool close_steps_done_ = false;
  QDialog* open_box_ = nullptr;
  bool enter_if_closed_from_outside_ = false;
  // The close from outside asked for while a box was open, run once the box's caller has returned.
  std::function<void()> leave_loop_after_box_;
  bool centre_when_framed_ = false;
  QRect beside_;
};

}  // namespace kvz
