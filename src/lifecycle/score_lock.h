// An advisory lock on a file of its own beside the high-score file, so two copies of the game closing at
// once take turns at the file instead of overwriting each other's record.
#pragma once

#include <chrono>
#include <string>

namespace kvz {

class ScoreLock {
 public:
  // Tries for `wait` at most: a lock held for longer (a hung or hostile holder) is given up on, so a
  // close never hangs. The lock file is created when missing and left in place afterwards: removing it
  // would let a third copy lock a new file while a second still holds the old one.
  ScoreLock(const std::string& lock_path, std::chrono::milliseconds wait);
  ~ScoreLock();
  ScoreLock(const ScoreLock&) = delete;
  ScoreLock& operator=(const ScoreLock&) = delete;

  // False when the lock file could not be opened (a directory, no permission) or the wait ran out.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace kvz
