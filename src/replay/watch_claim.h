// One watch window per replay file: the process that shows a replay holds a lock on the file for as long as
// it runs, so a second "Watch" of the same file finds it taken and starts no second window.
#pragma once

#include <string>

namespace kvz::replay {

class WatchClaim {
 public:
  // Takes the lock on the file at `path` (an exclusive lock, never waited for). held_elsewhere() when
  // another process holds it; a file that cannot be opened is not claimed, and its reading tells why.
  explicit WatchClaim(const std::string& path);
  ~WatchClaim();
  WatchClaim(const WatchClaim&) = delete;
  WatchClaim& operator=(const WatchClaim&) = delete;

  bool held_elsewhere() const { return held_elsewhere_; }

 private:
  int fd_ = -1;
  bool held_elsewhere_ = false;
};

}  // namespace kvz::replay
