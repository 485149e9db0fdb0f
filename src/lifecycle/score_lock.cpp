// flock(2) on the lock file, polled without blocking so the wait has a bound.
#include "score_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace kvz {

namespace {

constexpr std::chrono::milliseconds kPollStep{10};

}  // namespace

ScoreLock::ScoreLock(const std::string& lock_path, std::chrono::milliseconds wait) {
  // Read-only is enough for flock, so a lock file another user created still serves. O_NOFOLLOW: a link
  // planted in its place is not followed; O_NONBLOCK: a FIFO there cannot hang the open.
  fd_ = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd_ < 0) return;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
  const auto give_up = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= give_up) return;
    std::this_thread::sleep_for(kPollStep);
  }
}

ScoreLock::~ScoreLock() {
  // Closing the descriptor releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kvz
