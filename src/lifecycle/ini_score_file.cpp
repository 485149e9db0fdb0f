// Reading and writing "KvZ.INI" with POSIX calls, so every failure is seen and none escapes.
#include "ini_score_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string_view>
#include <utility>

#include "folders.h"
#include "read_file.h"
#include "replace_file.h"
#include "score_lock.h"

namespace kvz {

namespace {

constexpr std::int64_t kMostNegative = -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());

char AsciiLower(unsigned char byte) { return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte); }

// Reads the file at `path` into the two values; false when it cannot be opened as a regular file. A read
// error ends the reading with what was read so far.
bool ReadScoreFile(const std::string& path, std::int32_t& high_point, std::string& high_name) {
  HighScoreParser parser;
  const files::ReadStatus status =
      files::ReadFileInChunks(path, [&parser](std::string_view chunk) { parser.Feed(chunk.data(), chunk.size()); });
  if (status != files::ReadStatus::kRead && status != files::ReadStatus::kReadError) return false;
  parser.Finish();
  if (parser.has_score()) high_point = parser.score();
  if (parser.has_name()) high_name = parser.name();
  return true;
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
  files::RemoveStaleTemporaries(path_);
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
  // A plain write would have failed on a file we may not write, and kept it: so does this save, before
  // anything is added beside the file. A link in the file's place is not written through but replaced, so
  // a shared folder cannot redirect the save.
  if (!files::PlainWriteAllowed(path_)) return;

  // The lock only orders two copies saving at once. The comparison runs with or without it: another copy
  // may have saved since this one loaded, and a higher record on disk wins even when the lock cannot be had.
  const ScoreLock lock(path_ + ".lock", lock_wait_);
  std::int32_t on_disk = std::numeric_limits<std::int32_t>::min();
  std::string name_on_disk;
  if (ReadScoreFile(path_, on_disk, name_on_disk) && on_disk > high_point) return;
  files::ReplaceOptions options;
  options.only_if_writable = true;
  files::ReplaceFile(path_, {HighScoreFileText(high_point, high_name)}, options);
}

bool IniScoreFile::WhileHoldingRecord(std::int32_t high_point, const std::string& high_name,
                                      const std::function<void()>& keep) {
  if (path_.empty()) return false;
  // The record as the file gives it back: a name that starts with a space loads with the space at its end.
  HighScoreParser record;
  const std::string text = HighScoreFileText(high_point, high_name);
  record.Feed(text.data(), text.size());
  record.Finish();
  const ScoreLock lock(path_ + ".lock", lock_wait_);
  HighScoreParser on_disk;
  const files::ReadStatus status =
      files::ReadFileInChunks(path_, [&on_disk](std::string_view chunk) { on_disk.Feed(chunk.data(), chunk.size()); });
  if (status != files::ReadStatus::kRead) return false;
  on_disk.Finish();
  if (!on_disk.has_score() || !on_disk.has_name() || on_disk.score() != record.score() ||
      on_disk.name() != record.name()) {
    return false;
  }
  keep();
  return true;
}

bool DirectoryWritable(const std::string& directory) { return ::access(directory.c_str(), W_OK | X_OK) == 0; }

namespace {

// $XDG_DATA_HOME/kavolenz, or ~/.local/share/kavolenz, created when missing; empty when neither variable
// holds an absolute path.
std::string UserDataDirectory() {
  const std::string base = files::DataHome();
  if (base.empty()) return {};
  const std::string directory = base + "/kavolenz";
  files::MakeFolders(directory);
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
