// inotify on the device folder. Its notices come as the kernel creates a node, before udev has given it
// its permissions and told SDL, so a notice means "look again for a while", not "a pad is here".
#include "device_folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kvz {

namespace {

constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE_SELF;
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

}  // namespace

DeviceFolderWatch::DeviceFolderWatch(std::string folder) : folder_(std::move(folder)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  const auto slash = folder_.find_last_of('/');
  parent_ = slash == std::string::npos ? "." : slash == 0 ? "/" : folder_.substr(0, slash);
  name_ = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  WatchFolderOrParent();
  if (folder_watch_ < 0 && parent_watch_ < 0) {
    close(fd_);
    fd_ = -1;
  }
}

DeviceFolderWatch::~DeviceFolderWatch() {
  if (fd_ >= 0) close(fd_);
}

void DeviceFolderWatch::WatchFolderOrParent() {
  folder_watch_ = inotify_add_watch(fd_, folder_.c_str(), kFolderEvents);
  if (folder_watch_ >= 0) return;
  // Watched before the folder is looked at again, so a folder created in between is not missed.
  if (parent_watch_ < 0) parent_watch_ = inotify_add_watch(fd_, parent_.c_str(), kParentEvents);
  if (parent_watch_ >= 0) folder_watch_ = inotify_add_watch(fd_, folder_.c_str(), kFolderEvents);
}

bool DeviceFolderWatch::Drain() {
  if (fd_ < 0) return false;
  bool changed = false;
  bool look_again = false;
  alignas(inotify_event) std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t length = read(fd_, buffer.data(), buffer.size());
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + static_cast<ssize_t>(sizeof event);
      if (event.wd == folder_watch_) {
        changed = true;
        // The folder itself went away: watch for it again from its parent.
        if ((event.mask & (IN_DELETE_SELF | IN_IGNORED)) != 0) {
          folder_watch_ = -1;
          look_again = true;
        }
      } else if (event.wd == parent_watch_ && event.len > 0 && name_ == name) {
        changed = true;
        look_again = true;
      }
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  if (look_again && folder_watch_ < 0) WatchFolderOrParent();
  return changed;
}

}  // namespace kvz
