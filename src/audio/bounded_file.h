// Reading a sound file whole, as only a regular file of a bounded size, without ever blocking.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kvz {

// The largest song read: our songs are a few kilobytes, a long General MIDI file a few hundred.
inline constexpr std::size_t kMaxSongBytes = 4 * 1024 * 1024;
// The largest wave read: 16 MB is over a minute and a half of CD-quality stereo; our effects are under 3 s.
inline constexpr std::size_t kMaxWaveBytes = 16 * 1024 * 1024;

// The bytes of the file at `path` when it is a regular file (a symlink to one counts) of at most
// `max_bytes`; nothing for anything else or any error. A FIFO, a device or a directory is refused
// without being waited on, and a file that grows while read is cut off at `max_bytes + 1` and refused.
std::optional<std::vector<char>> ReadSmallRegularFile(const std::string& path, std::size_t max_bytes);

// The first `count` bytes of a regular file of at most `max_bytes` (fewer when it is shorter), and its
// size; nothing for anything else or any error, as above.
struct FileStart {
  std::vector<char> bytes;
  std::size_t size = 0;
};
std::optional<FileStart> ReadRegularFileStart(const std::string& path, std::size_t count, std::size_t max_bytes);

}  // namespace kvz
