// Replacing a file whole or not at all: a temporary file beside it, synced, renamed over it, and the folder
// synced, so a crash or a full disk at any moment leaves either the old file or the new one. Every file the
// game writes goes through here.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kvz::files {

struct ReplaceOptions {
  // A link in the file's place: false replaces the link itself with the file (a shared folder cannot send
  // the write elsewhere); true replaces the file the link leads to, in that file's own folder, and keeps the
  // link (as dotfile managers make them).
  bool follow_link = false;
  // A regular file this process may not write is left as it is, as a plain write would leave it.
  bool only_if_writable = false;
  // The mode of a new file; a replaced regular file keeps its own mode and owner, as a rewrite would.
  mode_t new_file_mode = 0644;
};

// What a replacement came to: empty `step` on success, else the step that failed and its errno.
struct ReplaceOutcome {
  std::string step;
  int error = 0;

  bool ok() const { return step.empty(); }
  // One line: the step and the system's reason.
  std::string Problem() const;
};

// Writes `pieces` one after another in place of `path`. On any failure the old file stays whole and the
// temporary file is removed.
ReplaceOutcome ReplaceFile(const std::string& path, std::initializer_list<std::string_view> pieces,
                           const ReplaceOptions& options = {});

// False when a regular file (not a link) is at `path` and this process may not write it: what only_if_writable
// refuses.
bool PlainWriteAllowed(const std::string& path);

// The file `path` leads to through links (up to 40 of them), or `path` itself when it is no link.
std::string FollowLinks(const std::string& path);

// Temporary files of a replacement ("<name>.XXXXXX" beside the file) older than this are a killed save's.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Removes the temporary files of killed replacements of `path` older than kStaleTemporaryAge: regular files
// of exactly that pattern, never a link, a folder or what a link points to.
void RemoveStaleTemporaries(const std::string& path);

}  // namespace kvz::files
