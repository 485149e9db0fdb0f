// The bounded reading of a controller mappings file.
#include "mapping_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "audio/bounded_file.h"

namespace kvz {

namespace {

// The one place that reads the file: regular files only, never blocking, never past the size limit.
std::optional<std::string> ReadBounded(const std::string& path) {
  auto bytes = ReadSmallRegularFile(path, kMaxMappingBytes);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// Why the bounded read refused `path`, found after the fact; empty when there is simply no file.
std::string Refusal(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (static_cast<unsigned long long>(info.st_size) > kMaxMappingBytes) return "larger than 1 MB";
  return "cannot be read";
}

}  // namespace

MappingText ReadMappingFile(const std::string& path) {
  MappingText text;
  if (path.empty()) return text;
  auto bytes = ReadBounded(path);
  if (!bytes) {
    text.problem = Refusal(path);
    return text;
  }
  // A last line without its line break counts too.
  const auto breaks = std::count(bytes->begin(), bytes->end(), '\n');
  const auto lines = breaks + (!bytes->empty() && bytes->back() != '\n' ? 1 : 0);
  if (lines > kMaxMappingLines) {
    text.problem = "more than " + std::to_string(kMaxMappingLines) + " lines";
    return text;
  }
  text.bytes = std::move(*bytes);
  return text;
}

}  // namespace kvz
