// The Qt side of the game's ports: drawing into the window's persistent pictures, the side panel,
// the DrawTimer, the window itself and the modal boxes.
#pragma once

#include <QRect>

#include <QTimer>
#include <cstdint>
#include <functional>
#include <utility>

#include "main_window.h"
#include "ports.h"

namespace kvz {

class QtDisplay final : public Display {
 public:
  explicit QtDisplay(MainWindow& window) : window_(window) {}
  void DrawTile(std::string_view name, std::int16_t column, std::int16_t row) override;
  void RefreshAfterClear() override;
  void RefreshAfterRedraw(int cells_drawn) override;
  void DrawNextPair(const Pair& next, std::int16_t gravity) override;
  void DrawTitle() override;
  void DrawGameOverText() override;

 private:
  MainWindow& window_;
  // The cells drawn since the last refresh: a tick changes a few cells, so only they are repainted.
  QRect drawn_;
};

class QtPanel final : public Panel {
 public:
  explicit QtPanel(MainWindow& window) : window_(window) {}
  void SetCaption(Caption control, std::string_view text) override;
  void SetBarWidth(Bar control, double pixels) override;
  void SetArrowVisible(std::int16_t gravity, bool visible) override;
  void SetEnabled(Button control, bool enabled) override;

 private:
  MainWindow& window_;
};

// The DrawTimer. A Qt timer is never started with 0: 0 stops it.
class QtTimer final : public Timer {
 public:
  QtTimer();
  // What each tick runs (the game's GameTick).
  void OnTick(std::function<void()> tick) { tick_ = std::move(tick); }
  void SetInterval(std::int32_t milliseconds) override;
  std::int32_t Interval() const override { return interval_; }
  bool running() const { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::int32_t interval_ = 0;
  std::function<void()> tick_;
};

class QtWindow final : public Window {
 public:
  // `leave_loop` leaves the event loop; tests pass their own.
  explicit QtWindow(MainWindow& window, std::function<void()> leave_loop = {});
  void CenterOnScreen() override;
  void FocusGame() override;
  void Quit() override;

 private:
  MainWindow& window_;
  std::function<void()> leave_loop_;
};

class QtBoxes final : public Boxes {
 public:
  explicit QtBoxes(MainWindow& window) : window_(window) {}
  bool AskSure() override;
  std::string AskName(std::string_view default_text) override;
  void ShowSupport() override;

 private:
  MainWindow& window_;
};

// The window's five ports, all on one window: what the game, the window's tests and the benchmarks draw, tick,
// ask and end with. `leave_loop` goes to the window port.
struct QtPortSet {
  explicit QtPortSet(MainWindow& window, std::function<void()> leave_loop = {})
      : display(window), panel(window), window_port(window, std::move(leave_loop)), boxes(window) {}
  QtPortSet(const QtPortSet&) = delete;
  QtPortSet& operator=(const QtPortSet&) = delete;

  // The rules' ports on these, with what sounds, plays the music and draws.
  Ports With(Sound& sound, Music& music, Random& random) { return With(boxes, sound, music, random); }
  // The same with `asking` for the boxes, for one that stands in front of them (a recorder of the answers).
  Ports With(Boxes& asking, Sound& sound, Music& music, Random& random) {
    return Ports{display, panel, timer, window_port, asking, sound, music, random};
  }

  QtDisplay display;
  QtPanel panel;
  QtTimer timer;
  QtWindow window_port;
  QtBoxes boxes;
};

}  // namespace kvz
