// Turns SIGTERM, SIGINT and SIGHUP into a call on the event thread, through a self-pipe.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kvz {

// Installs the handlers at once, before any toolkit exists. Until a TerminationSignals sees the event loop
// run, a signal ends the program at once with the signal's usual status: nothing has been loaded
// that could be lost, and the start-up may be stuck (a display that never answers). False when the
// pipe could not be made (the defaults stay).
bool CatchTerminationSignals();

class TerminationSignals final : public QObject {
 public:
  // `on_signal` runs on the event thread with the signal's number, once per signal received, from the
  // event loop's first turn on.
  explicit TerminationSignals(std::function<void(int)> on_signal);
  ~TerminationSignals() override;
  bool installed() const { return notifier_ != nullptr; }
  // Whether signals now reach `on_signal` (the event loop has run).
  bool listening() const;

 private:
  std::function<void(int)> on_signal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kvz
