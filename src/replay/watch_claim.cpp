// The watch claim is a BSD lock on the replay file itself: it belongs to the open file, so it lasts until
// the process ends whatever else opens and closes the same file meanwhile, and it needs no write access.
#include "watch_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kvz::replay {

WatchClaim::WatchClaim(const std::string& path) {
  // O_NONBLOCK: a FIFO in the file's place must not hold the start here either.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return;
  int locked = 0;
  do {
    locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    held_elsewhere_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
  }
}

WatchClaim::~WatchClaim() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kvz::replay
