// The Qt side of game pads: polls a PadSource from the event loop, on a timer while the source asks for
// one and when its file descriptor wakes the loop, and hands each command to the window as the keyboard
// and the mouse would.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "pad_input.h"

namespace kvz {

class MainWindow;

// Carries out one pad command on the window: an arrow as a key-down, START and BACK as clicks on the
// enabled labels, A and B as answers to the open box. While a box is open only A and B act, as the
// mouse can only reach the box then.
void DeliverPadCommand(MainWindow& window, const PadCommand& command);

class PadDriver final : public QObject {
 public:
  // `now_ms` reads a steady clock; tests pass their own.
  PadDriver(MainWindow& window, PadSource& source, std::function<std::int64_t()> now_ms = {});
  // Polls at once and delivers what came; the timer and the wake-up call it, so do tests.
  void PollNow();
  // PadSource::kUntilWoken while no timer runs.
  int next_delay_ms() const { return timer_.isActive() ? timer_.interval() : PadSource::kUntilWoken; }

 private:
  MainWindow& window_;
  PadSource& source_;
  std::function<std::int64_t()> now_ms_;
  QTimer timer_;
  std::unique_ptr<QSocketNotifier> wake_;
};

}  // namespace kvz
