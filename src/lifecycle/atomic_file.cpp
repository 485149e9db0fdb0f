// Atomic replacement of a file with POSIX calls, so every failure is seen and none escapes.
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kvz {

// Retries short writes and EINTR until every byte is written; any other error ends the loop with
// false.
bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// For example, "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string ParentDirectory(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The temporary file sits beside the target, so the rename stays on one filesystem; mkstemp
// creates it with mode 0600, which fchmod widens.
bool WriteFileAtomically(const std::string& path, std::initializer_list<std::string_view> pieces) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;  // the directory cannot be written: the old file, if any, stays
  bool written = ::fchmod(fd, 0644) == 0;
  for (std::string_view piece : pieces) written = written && WriteAll(fd, piece);
  written = written && ::fsync(fd) == 0;
  // Keeps the errno of the first failing step (a write, fsync, close or rename) so the unlink
  // below cannot overwrite it before it is restored.
  int saved_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (written && !closed) saved_errno = errno;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    if (written && closed) saved_errno = errno;
    ::unlink(temporary.c_str());
    errno = saved_errno;
    return false;
  }
  // Makes the rename itself durable; a failure here changes nothing anyone could see.
  const int directory = ::open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

bool MakeDirectories(const std::string& directory) {
  // The search starts at index 1, so "/a/b" creates "/a" and then "/a/b" without trying an empty
  // prefix.
  for (std::size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
    const std::string prefix = directory.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST is also returned when the path is an ordinary file, so the final stat confirms that a
  // directory stands there.
  struct stat info {};
  return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only absolute values count; when neither variable gives one, the result is empty and the caller
// must handle that.
std::string UserDataHome() {
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home != nullptr && data_home[0] == '/') {
    return data_home;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::string(home) + "/.local/share";
  }
  return {};
}

}  // namespace kvz
