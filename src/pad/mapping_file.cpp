// The bounded reading of a controller mappings file.
#include "mapping_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "read_file.h"

namespace kvz {

namespace {

// Why the reader refused the file; empty when there is simply no file.
std::string Refusal(const files::ReadResult& file) {
  switch (file.status) {
    case files::ReadStatus::kRead:
    case files::ReadStatus::kMissing: return {};
    case files::ReadStatus::kUnopenable:
    case files::ReadStatus::kReadError: return std::strerror(file.error);
    case files::ReadStatus::kNotRegular: return "not a regular file";
    case files::ReadStatus::kTooLarge: return "larger than 1 MB";
  }
  return {};
}

}  // namespace

MappingText ReadMappingFile(const std::string& path) {
  MappingText text;
  if (path.empty()) return text;
  // Regular files only, never blocking, never past the size limit.
  files::ReadResult file = files::ReadWholeFile(path, kMaxMappingBytes);
  if (!file.ok()) {
    text.problem = Refusal(file);
    return text;
  }
  const std::string& bytes = file.bytes;
  // A last line without its line break counts too.
  const auto breaks = std::count(bytes.begin(), bytes.end(), '\n');
  const auto lines = breaks + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
  if (lines > kMaxMappingLines) {
    text.problem = "more than " + std::to_string(kMaxMappingLines) + " lines";
    return text;
  }
  text.bytes = std::move(file.bytes);
  return text;
}

}  // namespace kvz
