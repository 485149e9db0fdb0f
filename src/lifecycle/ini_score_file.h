// The high score kept in "KvZ.INI": a streaming reader that survives any file, and an atomic writer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "high_name.h"
#include "score_file.h"

namespace kvz {

// Reads the file's bytes as they come, in chunks of any size, holding only a few bytes of any line:
// key up to the first "=", the score's digits folded into a number as they arrive, and at most three
// characters of a name. Memory and time stay bounded whatever the file holds.
class HighScoreParser {
 public:
  void Feed(const char* data, std::size_t size);
  // Ends the last line, which needs no line end.
  void Finish();

  // Values of the last usable "score" and "name" lines.
  bool has_score() const { return has_score_; }
  std::int32_t score() const { return score_; }
  bool has_name() const { return has_name_; }
  const std::string& name() const { return name_; }

 private:
  enum class Field { kKey, kScore, kName, kSkip };
  void FeedByte(unsigned char byte);
  void EndLine();
  void EndKey();
  void AddNameCharacter(char32_t code_point);

  Field field_ = Field::kKey;
  // Key: only "score" and "name" matter, so at most five letters are kept; anything else ends as kSkip.
  char key_[6] = {};
  int key_length_ = 0;
  bool key_spaces_pending_ = false;
  bool key_unknown_ = false;
  // Score value.
  bool value_started_ = false;
  bool negative_ = false;
  bool has_digits_ = false;
  bool value_ended_ = false;  // trailing spaces seen; only more spaces may follow
  bool value_invalid_ = false;
  std::int64_t magnitude_ = 0;
  // Name value.
  Utf8Decoder decoder_;
  std::string name_draft_;
  int name_characters_ = 0;

  bool has_score_ = false;
  std::int32_t score_ = 0;
  bool has_name_ = false;
  std::string name_;
};

// The file at `path`. A failing step is skipped without a word, as the game shows no errors.
class IniScoreFile final : public ScoreFile {
 public:
  // `read_fallback`, when given, is read instead while `path` does not exist yet. An empty `path` is no
  // file at all: nothing is read or written.
  explicit IniScoreFile(std::string path, std::string read_fallback = {});
  // False when the file is missing, is no regular file or cannot be opened; a read error later ends the
  // reading with what was read so far. First removes temporary files that a killed save left behind.
  bool Load(std::int32_t& high_point, std::string& high_name) override;
  // Writes a temporary file beside the old one, syncs it and renames it over; on any failure the old file
  // stays whole and the temporary one is removed. Saves no more than a plain write could: an existing file
  // this process may not write stays as it is, and a replaced file keeps its mode and owner. A file that
  // holds a higher score than `high_point` (another copy's record) is kept, whether or not the lock beside
  // the file could be had; the lock only makes two copies saving at once take turns.
  void Save(std::int32_t high_point, const std::string& high_name) override;

  // Runs `keep` when the file on disk holds this record (the score, and the name as a load reads it back),
  // under the lock beside the file, so that no other copy's save lands between the check and `keep`.
  // Without the lock (not had within the wait) the check still runs. True when `keep` ran.
  bool WhileHoldingRecord(std::int32_t high_point, const std::string& high_name, const std::function<void()>& keep);

  const std::string& path() const { return path_; }
  // How long a save waits for the lock before it saves without it.
  void set_lock_wait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

 private:
  std::string path_;
  std::string read_fallback_;
  std::chrono::milliseconds lock_wait_{1000};
};

// The four lines the file holds, CR LF each.
std::string HighScoreFileText(std::int32_t high_point, const std::string& high_name);

// True when this process may create files in `directory`.
bool DirectoryWritable(const std::string& directory);

// Where the high score is read and written.
struct ScoreFilePlace {
  std::string path;           // empty: nowhere, the game keeps its record in memory only
  std::string read_fallback;  // read while `path` does not exist yet
};

// Where "KvZ.INI" lives. An installed copy keeps it under $XDG_DATA_HOME/kavolenz (default
// ~/.local/share/kavolenz), created when missing, whoever runs it, and never under its install folder. A
// portable copy keeps it beside the program when that directory is writable, else under the same user
// folder, reading the file beside the program until one exists there.
ScoreFilePlace ScoreFileLocation(const std::string& program_dir, bool installed,
                                 const std::function<bool(const std::string&)>& writable = DirectoryWritable);

}  // namespace kvz
