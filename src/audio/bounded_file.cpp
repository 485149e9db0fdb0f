// Reading a sound file whole, bounded and non-blocking.
#include "audio/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace kvz {

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens `path` as a regular file of at most `max_bytes` and tells its size; -1 for anything else.
// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever. The type is checked
// on the open descriptor, so the file cannot be swapped between the check and the read.
int OpenRegularFile(const std::string& path, std::size_t max_bytes, std::size_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info = {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<unsigned long long>(info.st_size) > max_bytes) {
    ::close(fd);
    return -1;
  }
  size = static_cast<std::size_t>(info.st_size);
  return fd;
}

// Reads into `bytes` until it is full or the file ends; the count read, or -1 on an error.
long long ReadUpTo(int fd, std::vector<char>& bytes, std::size_t from) {
  std::size_t filled = from;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(filled);
}

}  // namespace

std::optional<std::vector<char>> ReadSmallRegularFile(const std::string& path, std::size_t max_bytes) {
  std::size_t size = 0;
  const FileDescriptor file(OpenRegularFile(path, max_bytes, size));
  if (file.get() < 0) return std::nullopt;
  try {
    // One byte more than the size, to notice a file that grew since (a /proc file even says 0).
    std::vector<char> bytes(size + 1);
    long long filled = 0;
    for (;;) {
      filled = ReadUpTo(file.get(), bytes, static_cast<std::size_t>(filled));
      if (filled < 0) return std::nullopt;
      if (static_cast<std::size_t>(filled) > max_bytes) return std::nullopt;
      if (static_cast<std::size_t>(filled) < bytes.size()) break;
      bytes.resize(std::min(2 * bytes.size(), max_bytes + 1));
    }
    bytes.resize(static_cast<std::size_t>(filled));
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<FileStart> ReadRegularFileStart(const std::string& path, std::size_t count, std::size_t max_bytes) {
  FileStart start;
  const FileDescriptor file(OpenRegularFile(path, max_bytes, start.size));
  if (file.get() < 0) return std::nullopt;
  start.bytes.resize(std::min(count, start.size));
  const long long filled = ReadUpTo(file.get(), start.bytes, 0);
  if (filled < 0) return std::nullopt;
  start.bytes.resize(static_cast<std::size_t>(filled));
  return start;
}

}  // namespace kvz
