// The handler only writes one byte: write() is async-signal-safe, a Qt call is not.
#include "quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace kvz {

namespace {

// The socket pair's two ends: the handler writes to end 0 and the notifier reads end 1. -1 marks
// no pipe, which CatchQuitSignals checks on end 0.
int g_pipe[2] = {-1, -1};
constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// errno is saved and restored because write may change it under the interrupted code. If the
// socket is full, the write fails without blocking, and a byte already waiting still wakes the
// loop.
extern "C" void WakeEventThread(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(g_pipe[0], &byte, 1);
  errno = saved;
}

void RestoreDefaults() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

}  // namespace

bool CatchQuitSignals() {
  // Further calls return at once, so the early call and the one from QuitSignals install the
  // handlers only once.
  if (g_pipe[0] != -1) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = WakeEventThread;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets system calls the signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
  return true;
}

QuitSignals::QuitSignals(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
  if (!CatchQuitSignals()) return;
  notifier_ = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buffer[16];
    // Drains until the nonblocking socket is empty, so signals that arrived together give one
    // call.
    while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
    }
    if (on_signal_) on_signal_();
  });
}

QuitSignals::~QuitSignals() {
  if (notifier_ == nullptr) return;
  // The default handlers return before the pipe closes, so a late signal never writes to a closed
  // descriptor.
  RestoreDefaults();
  delete notifier_;
  notifier_ = nullptr;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace kvz
