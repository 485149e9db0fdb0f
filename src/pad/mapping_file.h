// Reading a file of SDL controller mappings (the gamecontrollerdb.txt format) within bounds, so that no
// file left in its place can hold the start or fill the memory; SDL is handed the bytes, never the path.
#pragma once

#include <cstddef>
#include <string>

namespace kvz {

// The community's file for every platform is about 2,000 lines and half a megabyte. SDL compares each new
// mapping with all those it holds, so the time to add them grows with the square of the count: 5,000
// lines take a fraction of a second, 40,000 took twenty.
inline constexpr std::size_t kMaxMappingBytes = 1024 * 1024;
inline constexpr int kMaxMappingLines = 5000;

struct MappingText {
  std::string bytes;    // the whole file; empty when it is missing or unusable
  std::string problem;  // why an existing file is not used ("not a regular file", "more than 5000 lines"...)
};

// The file at `path` when it is a regular file (a symlink to one counts) within both limits. A missing file
// (or an empty path) is no problem; a FIFO, a device or a folder is refused without being waited on.
MappingText ReadMappingFile(const std::string& path);

}  // namespace kvz
