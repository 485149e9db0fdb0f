// The handler only writes one byte, the signal's number: write() is async-signal-safe, a Qt call is not.
#include "termination_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <cerrno>
#include <csignal>

namespace kvz {

namespace {

int g_pipe[2] = {-1, -1};
// Set from the event loop's first turn on; until then a termination signal ends the program at once.
volatile std::sig_atomic_t g_event_loop_runs = 0;
constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

void SetHandler(int number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
  ::sigaction(number, &action, nullptr);
}

extern "C" void OnTerminationSignal(int number) {
  if (g_event_loop_runs == 0) {
    // Before the event loop nothing has been played or changed, so nothing is lost: the signal gets its
    // usual effect, delivered as soon as this handler returns (it is blocked while the handler runs).
    SetHandler(number, SIG_DFL);
    ::raise(number);
    return;
  }
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const auto written = ::write(g_pipe[0], &byte, 1);
  errno = saved;
}

void RestoreDefaults() {
  for (int number : kSignals) SetHandler(number, SIG_DFL);
}

}  // namespace

bool CatchTerminationSignals() {
  if (g_pipe[0] != -1) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return false;
  for (int number : kSignals) SetHandler(number, OnTerminationSignal);
  return true;
}

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal) : on_signal_(std::move(on_signal)) {
  if (!CatchTerminationSignals()) return;
  notifier_ = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    for (;;) {
      const auto got = ::read(g_pipe[1], buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t i = 0; i < got; ++i) {
        if (on_signal_) on_signal_(static_cast<unsigned char>(buffer[i]));
      }
    }
  });
  QTimer::singleShot(0, this, [] { g_event_loop_runs = 1; });
}

TerminationSignals::~TerminationSignals() {
  if (notifier_ == nullptr) return;
  RestoreDefaults();
  g_event_loop_runs = 0;
  delete notifier_;
  notifier_ = nullptr;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

bool TerminationSignals::listening() const { return notifier_ != nullptr && g_event_loop_runs != 0; }

}  // namespace kvz
