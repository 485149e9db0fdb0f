// Turns SIGTERM, SIGINT and SIGHUP into a call on the event thread, through a self-pipe.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kvz {

class QuitSignals final : public QObject {
 public:
  // Installs the handlers; `on_signal` runs on the event thread, once per signal received.
  explicit QuitSignals(std::function<void()> on_signal);
  ~QuitSignals() override;
  // False when the pipe could not be made; the signals then keep their default action.
  bool installed() const { return notifier_ != nullptr; }

 private:
  std::function<void()> on_signal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kvz
