// Turns SIGTERM, SIGINT and SIGHUP into a call on the event thread, through a self-pipe.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kvz {

// Installs the handlers at once, before any toolkit exists: a signal that comes early waits in the
// pipe until a QuitSignals reads it. False when the pipe could not be made (the defaults stay).
bool CatchQuitSignals();

class QuitSignals final : public QObject {
 public:
  // `on_signal` runs on the event thread, once per signal received, from the next event-loop turn on.
  explicit QuitSignals(std::function<void()> on_signal);
  ~QuitSignals() override;
  bool installed() const { return notifier_ != nullptr; }

 private:
  std::function<void()> on_signal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kvz
