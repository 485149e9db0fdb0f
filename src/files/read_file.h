// Reading a file of ours whatever lies in its place: only a regular file is read, the open never waits (a
// FIFO would otherwise wait for a writer for ever), and no more is read than the caller can use.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kvz::files {

enum class ReadStatus {
  kRead,
  kMissing,     // no file (ENOENT)
  kUnopenable,  // any other failure to open; `error` says why
  kNotRegular,  // a FIFO, a device, a directory, a socket
  kTooLarge,    // beyond the limit, by its stated size or by what was read
  kReadError,   // `error` says why
};

struct ReadResult {
  ReadStatus status = ReadStatus::kMissing;
  int error = 0;         // errno for kUnopenable and kReadError
  std::string bytes;     // what was read
  std::size_t size = 0;  // the size the file states (a /proc file says 0)

  bool ok() const { return status == ReadStatus::kRead; }
};

// The first `count` bytes of the regular file at `path` (fewer when it is shorter). The type is checked on
// the open descriptor, so the file cannot be swapped between the check and the read.
ReadResult ReadFileStart(const std::string& path, std::size_t count);

// The whole regular file at `path` when it holds at most `max_bytes`; kTooLarge (and no bytes) for one that
// states more or turns out to hold more, read no further than one byte past the limit.
ReadResult ReadWholeFile(const std::string& path, std::size_t max_bytes);

// Hands the regular file at `path` to `chunk` piece by piece, for a reader that keeps only what it needs of
// a file of any size. A read error ends the reading with what was handed so far (kReadError).
ReadStatus ReadFileInChunks(const std::string& path, const std::function<void(std::string_view)>& chunk);

}  // namespace kvz::files
