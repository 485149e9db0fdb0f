// Tells when a folder of device nodes changes, through a file descriptor that an event loop can wait on:
// with no game pad connected the window then sleeps until one may have been plugged in, instead of
// looking for one on a timer.
#pragma once

#include <string>

namespace kvz {

class DeviceFolderWatch {
 public:
  // Watches `folder` (for the pads, /dev/input) for nodes created, removed or given their permissions.
  // A folder that does not exist yet (a machine that has never had an input device) is watched for
  // from its parent, and watched itself from the moment it appears.
  explicit DeviceFolderWatch(std::string folder);
  ~DeviceFolderWatch();
  DeviceFolderWatch(const DeviceFolderWatch&) = delete;
  DeviceFolderWatch& operator=(const DeviceFolderWatch&) = delete;

  // Readable when something changed; -1 when the system offers no way to watch, and the caller must
  // look on a timer instead.
  int fd() const { return fd_; }
  // Reads every pending notice without waiting; whether any of them was about the folder.
  bool Drain();

 private:
  void WatchFolderOrParent();

  std::string folder_;
  std::string parent_;
  std::string name_;
  int fd_ = -1;
  int folder_watch_ = -1;
  int parent_watch_ = -1;
};

}  // namespace kvz
