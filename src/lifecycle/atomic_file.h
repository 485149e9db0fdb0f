// Files that are replaced whole or not at all, and the per-user data folder they go in.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kvz {

// Writes `pieces` one after another to a temporary file beside `path`, syncs it and renames it over
// `path`. On any failure `path` stays as it was, the temporary file is removed, errno tells why and the
// result is false.
bool WriteFileAtomically(const std::string& path, std::initializer_list<std::string_view> pieces);

// Writes all of `text` to `fd`, retrying short writes; false on any error.
bool WriteAll(int fd, std::string_view text);

// The directory part of `path`: "." for a bare name, "/" for a file at the root.
std::string ParentDirectory(const std::string& path);

// mkdir -p; false when the directory does not exist afterwards.
bool MakeDirectories(const std::string& directory);

// $XDG_DATA_HOME, else ~/.local/share; empty when neither is an absolute path.
std::string UserDataHome();

}  // namespace kvz
