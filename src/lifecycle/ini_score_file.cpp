// Reading and writing "KvZ.INI" with POSIX calls, so every failure is seen and none escapes.
#include "ini_score_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>

#include "atomic_file.h"
#include "score_lock.h"

namespace kvz {

namespace {

constexpr std::int64_t kMostNegative = -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());

char AsciiLower(unsigned char byte) { return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte); }

std::string FileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True for `name` = `base` + "." + six letters or digits, the names mkstemp gives a save's temporary file.
bool IsTemporaryName(const std::string& name, const std::string& base) {
  constexpr std::size_t kSuffix = 6;
  if (name.size() != base.size() + 1 + kSuffix || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') {
    return false;
  }
  for (std::size_t i = base.size() + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A save killed between mkstemp and rename leaves its temporary file; one older than a save could take is
// nobody's any more. Only regular files of that exact pattern are touched, never what a link points to.
void RemoveStaleTemporaries(const std::string& path) {
  DIR* directory = ::opendir(ParentDirectory(path).c_str());
  if (directory == nullptr) return;
  const std::string base = FileName(path);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryName(name, base)) continue;
    struct stat info {};
    if (::fstatat(::dirfd(directory), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    if (now - info.st_mtime > kStaleTemporaryAge.count()) ::unlinkat(::dirfd(directory), name.c_str(), 0);
  }
  ::closedir(directory);
}

// Reads the file at `path` into the two values; false when it cannot be opened as a regular file.
bool ReadScoreFile(const std::string& path, std::int32_t& high_point, std::string& high_name) {
  // O_NONBLOCK keeps a FIFO put in the file's place from hanging the load; it is refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  HighScoreParser parser;
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end, or a read error: keep what was read
    parser.Feed(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  parser.Finish();
  if (parser.has_score()) high_point = parser.score();
  if (parser.has_name()) high_name = parser.name();
  return true;
}

// Writes `text` to a temporary file beside `path` and renames it over `path`. `old`, when set, is the
// regular file being replaced: the new one gets its owner and mode, as a plain rewrite would keep them.
void ReplaceFile(const std::string& path, const std::string& text, const struct stat* old) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;  // the directory cannot be written: the old file, if any, stays
  if (old != nullptr && (old->st_uid != ::geteuid() || old->st_gid != ::getegid())) {
    // Only root can give a file away; for anyone else the file simply becomes theirs.
    [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
  }
  const mode_t mode = old != nullptr ? old->st_mode & 07777 : 0644;
  const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return;
  }
  // Makes the rename itself durable; a failure here changes nothing the player could see.
  const int directory = ::open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
}

}  // namespace

void HighScoreParser::Feed(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) FeedByte(static_cast<unsigned char>(data[i]));
}

void HighScoreParser::Finish() { EndLine(); }

void HighScoreParser::FeedByte(unsigned char byte) {
  // CR, LF and CR LF all end a line; the empty line between CR and LF is harmless.
  if (byte == '\r' || byte == '\n') {
    EndLine();
    return;
  }
  switch (field_) {
    case Field::kKey:
      if (byte == '=') {
        EndKey();
      } else if (byte == ' ') {
        key_spaces_pending_ = key_length_ > 0;
      } else if (key_spaces_pending_ || key_length_ == 5) {
        // A space inside the key, or a sixth letter: it can be neither "score" nor "name".
        key_unknown_ = true;
      } else {
        key_[key_length_++] = AsciiLower(byte);
      }
      break;
    case Field::kScore:
      if (value_invalid_) break;
      if (byte == ' ') {
        value_ended_ = value_started_;
      } else if (value_ended_) {
        value_invalid_ = true;
      } else if (!value_started_ && (byte == '+' || byte == '-')) {
        value_started_ = true;
        negative_ = byte == '-';
      } else if (byte >= '0' && byte <= '9') {
        value_started_ = true;
        has_digits_ = true;
        // Stops growing just past the int32 range, so leading zeros are free and overflow is seen.
        magnitude_ = magnitude_ * 10 + (byte - '0');
        if (magnitude_ > kMostNegative) value_invalid_ = true;
      } else {
        value_invalid_ = true;
      }
      break;
    case Field::kName: {
      if (name_characters_ == kHighNameLength) break;
      char32_t decoded[2];
      const int produced = decoder_.Feed(byte, decoded);
      for (int i = 0; i < produced; ++i) AddNameCharacter(decoded[i]);
      break;
    }
    case Field::kSkip: break;
  }
}

void HighScoreParser::EndKey() {
  const std::string_view key(key_, static_cast<std::size_t>(key_length_));
  field_ = Field::kSkip;
  if (key_unknown_) return;
  if (key == "score") {
    field_ = Field::kScore;
  } else if (key == "name") {
    field_ = Field::kName;
  }
}

void HighScoreParser::AddNameCharacter(char32_t code_point) {
  if (name_characters_ == kHighNameLength) return;
  if (name_characters_ == 0 && code_point == U' ') return;  // leading spaces are trimmed
  AppendUtf8(name_draft_, code_point);
  ++name_characters_;
}

void HighScoreParser::EndLine() {
  if (field_ == Field::kScore && !value_invalid_ && has_digits_) {
    const std::int64_t value = negative_ ? -magnitude_ : magnitude_;
    if (value <= std::numeric_limits<std::int32_t>::max()) {
      score_ = static_cast<std::int32_t>(value);
      has_score_ = true;
    }
  } else if (field_ == Field::kName) {
    char32_t decoded[1];
    if (decoder_.Finish(decoded) == 1) AddNameCharacter(decoded[0]);
    // Cutting after the leading spaces and then trimming the end gives the same as trimming first:
    // a space is never part of a longer UTF-8 sequence.
    while (!name_draft_.empty() && name_draft_.back() == ' ') name_draft_.pop_back();
    name_ = FitHighName(name_draft_);
    has_name_ = true;
  }
  field_ = Field::kKey;
  key_length_ = 0;
  key_spaces_pending_ = false;
  key_unknown_ = false;
  value_started_ = false;
  negative_ = false;
  has_digits_ = false;
  value_ended_ = false;
  value_invalid_ = false;
  magnitude_ = 0;
  decoder_ = Utf8Decoder{};
  name_draft_.clear();
  name_characters_ = 0;
}

IniScoreFile::IniScoreFile(std::string path, std::string read_fallback)
    : path_(std::move(path)), read_fallback_(std::move(read_fallback)) {}

bool IniScoreFile::Load(std::int32_t& high_point, std::string& high_name) {
  if (path_.empty()) return false;
  RemoveStaleTemporaries(path_);
  struct stat info {};
  if (!read_fallback_.empty() && ::lstat(path_.c_str(), &info) != 0 && errno == ENOENT) {
    return ReadScoreFile(read_fallback_, high_point, high_name);
  }
  return ReadScoreFile(path_, high_point, high_name);
}

std::string HighScoreFileText(std::int32_t high_point, const std::string& high_name) {
  return "[KvZ.INI]\r\n\r\nScore=" + std::to_string(high_point) + "\r\nName=" + FitHighName(high_name) + "\r\n";
}

void IniScoreFile::Save(std::int32_t high_point, const std::string& high_name) {
  if (path_.empty()) return;
  // A plain write would have failed on a file we may not write, and kept it: so does this save. A link
  // in the file's place is not written through but replaced, so a shared folder cannot redirect the save.
  struct stat old {};
  if (::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::access(path_.c_str(), W_OK) != 0) return;

  const ScoreLock lock(path_ + ".lock", lock_wait_);
  if (lock.held()) {
    // Another copy may have saved since this one loaded: a higher record on disk wins.
    std::int32_t on_disk = std::numeric_limits<std::int32_t>::min();
    std::string name_on_disk;
    if (ReadScoreFile(path_, on_disk, name_on_disk) && on_disk > high_point) return;
  }
  const bool replaces_file = ::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  ReplaceFile(path_, HighScoreFileText(high_point, high_name), replaces_file ? &old : nullptr);
}

bool DirectoryWritable(const std::string& directory) { return ::access(directory.c_str(), W_OK | X_OK) == 0; }

namespace {

// $XDG_DATA_HOME/kavolenz, or ~/.local/share/kavolenz, created when missing; empty when neither variable
// holds an absolute path.
std::string UserDataDirectory() {
  const std::string base = UserDataHome();
  if (base.empty()) return {};
  const std::string directory = base + "/kavolenz";
  MakeDirectories(directory);
  return directory;
}

}  // namespace

ScoreFilePlace ScoreFileLocation(const std::string& program_dir, bool installed,
                                 const std::function<bool(const std::string&)>& writable) {
  const std::string beside_program = program_dir + "/KvZ.INI";
  if (!installed && writable(program_dir)) return {beside_program, {}};
  const std::string user_directory = UserDataDirectory();
  // An installed copy with no home to write to keeps its record in memory rather than in its install folder;
  // a portable one tries beside itself, where a save then fails silently.
  if (user_directory.empty()) return {installed ? std::string() : beside_program, {}};
  return {user_directory + "/KvZ.INI", installed ? std::string() : beside_program};
}

}  // namespace kvz
