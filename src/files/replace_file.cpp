// Atomic replacement with POSIX calls, so every failure is seen and none escapes.
#include "replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "folders.h"

namespace kvz::files {

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit for a path

// A write may take fewer bytes than asked, so the loop resumes from `done`. EINTR is retried. A
// zero return counts as failure so the loop cannot spin.
bool WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Reads errno at the call, so it must come straight after the failing system call.
ReplaceOutcome Failed(const char* step) { return {step, errno}; }

// True for `name` = `base` + "." + six letters or digits, the names mkstemp gives a temporary file.
bool IsTemporaryName(const std::string& name, const std::string& base) {
  constexpr std::size_t kSuffix = 6;
  if (name.size() != base.size() + 1 + kSuffix || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') {
    return false;
  }
  // Only ASCII letters and digits pass, the characters mkstemp puts in place of "XXXXXX". For base
  // "best-games.txt", "best-games.txt.a1B2c3" matches, while "best-games.txt.tmp" fails on length.
  for (std::size_t i = base.size() + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

// Gives the step, a colon and strerror's text for the saved errno.
std::string ReplaceOutcome::Problem() const { return ok() ? std::string() : step + ": " + std::strerror(error); }

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    // A link's st_size is its target's length, but some filesystems report 0, hence 255. The extra
    // byte shows truncation: a read that fills the buffer returns `current` unresolved.
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
    target.resize(static_cast<std::size_t>(length));
    // A relative target is resolved against the link's own folder, not the working directory.
    current = target[0] == '/' ? target : ParentFolder(current) + "/" + target;
  }
  // After kMostLinks hops the path reached is returned even if it is still a link.
  return current;
}

bool PlainWriteAllowed(const std::string& path) {
  struct stat info {};
  // A missing path, a link or a non-regular entry all count as allowed; only an unwritable regular
  // file gives false.
  return !(::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), W_OK) != 0);
}

ReplaceOutcome ReplaceFile(const std::string& path, std::initializer_list<std::string_view> pieces,
                           const ReplaceOptions& options) {
  const std::string target = options.follow_link ? FollowLinks(path) : path;
  struct stat old {};
  // False for a missing file or a link; then new_file_mode applies and no owner is copied.
  const bool replaces_file = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (options.only_if_writable && !PlainWriteAllowed(target)) {
    errno = EACCES;
    return Failed("the file may not be written");
  }
  // The temporary file sits in the target's folder, so rename stays on one filesystem. It is named
  // as RemoveStaleTemporaries expects.
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return Failed("cannot create a file beside it");
  if (replaces_file && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only root can give a file away; for anyone else the file simply becomes theirs.
    [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  }
  // Keeps permission, setuid, setgid and sticky bits, dropping the file-type bits.
  const mode_t mode = replaces_file ? old.st_mode & 07777 : options.new_file_mode;
  // Holds the first failing step. Later writes are skipped, but close still runs.
  const char* failed = nullptr;
  if (::fchmod(fd, mode) != 0) failed = "cannot set the mode";
  for (std::string_view piece : pieces) {
    if (failed == nullptr && !WriteAll(fd, piece)) failed = "cannot write";
  }
  if (failed == nullptr && ::fsync(fd) != 0) failed = "cannot write";
  // Saved before close so close cannot overwrite an earlier failure's reason.
  int saved_errno = errno;
  if (::close(fd) != 0 && failed == nullptr) {
    failed = "cannot write";
    saved_errno = errno;
  }
  if (failed == nullptr && ::rename(temporary.c_str(), target.c_str()) != 0) {
    failed = "cannot replace the file";
    saved_errno = errno;
  }
  // The target is untouched here, since rename either never ran or failed.
  if (failed != nullptr) {
    ::unlink(temporary.c_str());
    return {failed, saved_errno};
  }
  // Makes the rename itself durable; a failure here changes nothing anyone could see.
  const int folder = ::open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

void RemoveStaleTemporaries(const std::string& path) {
  DIR* folder = ::opendir(ParentFolder(path).c_str());
  if (folder == nullptr) return;
  const std::string base = FileName(path);
  // Age is measured from mtime in whole seconds, so a concurrent save's fresh temporary survives.
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryName(name, base)) continue;
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW makes a link with a temporary's name be skipped instead of its target
    // examined.
    if (::fstatat(::dirfd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (now - info.st_mtime > kStaleTemporaryAge.count()) ::unlinkat(::dirfd(folder), name.c_str(), 0);
  }
  ::closedir(folder);
}

}  // namespace kvz::files
