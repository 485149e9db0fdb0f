// Bounded, non-blocking reads with POSIX calls, so every failure is seen and none escapes.
#include "read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>

namespace kvz::files {

namespace {

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens `path` for reading when it is a regular file; sets `result`'s status, error and size either way.
int OpenRegular(const std::string& path, ReadResult& result) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.error = errno;
    result.status = errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kUnopenable;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    result.status = ReadStatus::kNotRegular;
    return -1;
  }
  result.size = static_cast<std::size_t>(info.st_size);
  result.status = ReadStatus::kRead;
  return fd;
}

// Reads into `bytes` from `from` until it is full or the file ends; the count read, or -1 on an error.
long long ReadUpTo(int fd, std::string& bytes, std::size_t from) {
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

// Reads at most `count` bytes of the open file: the buffer starts at the stated size plus one (to notice a
// file that grew, or a /proc file that says 0) and doubles up to `count`.
void ReadOpen(int fd, std::size_t count, ReadResult& result) {
  try {
    result.bytes.resize(std::min(count, result.size + 1));
    long long filled = 0;
    for (;;) {
      filled = ReadUpTo(fd, result.bytes, static_cast<std::size_t>(filled));
      if (filled < 0) {
        result.error = errno;
        result.status = ReadStatus::kReadError;
        result.bytes.clear();
        return;
      }
      const auto got = static_cast<std::size_t>(filled);
      if (got < result.bytes.size() || got == count) break;
      result.bytes.resize(std::min(2 * result.bytes.size(), count));
    }
    result.bytes.resize(static_cast<std::size_t>(filled));
  } catch (const std::bad_alloc&) {
    result.error = ENOMEM;
    result.status = ReadStatus::kReadError;
    result.bytes = std::string();
  }
}

}  // namespace

ReadResult ReadFileStart(const std::string& path, std::size_t count) {
  ReadResult result;
  const Descriptor file(OpenRegular(path, result));
  if (file.get() >= 0) ReadOpen(file.get(), count, result);
  return result;
}

ReadResult ReadWholeFile(const std::string& path, std::size_t max_bytes) {
  ReadResult result;
  const Descriptor file(OpenRegular(path, result));
  if (file.get() < 0) return result;
  if (result.size > max_bytes) {
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  ReadOpen(file.get(), max_bytes + 1, result);
  if (result.ok() && result.bytes.size() > max_bytes) {
    result.status = ReadStatus::kTooLarge;
    result.bytes = std::string();
  }
  return result;
}

ReadStatus ReadFileInChunks(const std::string& path, const std::function<void(std::string_view)>& chunk) {
  ReadResult opened;
  const Descriptor file(OpenRegular(path, opened));
  if (file.get() < 0) return opened.status;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadStatus::kReadError;
    if (got == 0) return ReadStatus::kRead;
    chunk(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
}

}  // namespace kvz::files
