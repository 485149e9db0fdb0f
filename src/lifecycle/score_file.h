// Where the high score is kept between runs.
#pragma once

#include <cstdint>
#include <string>

namespace kvz {

class ScoreFile {
 public:
  virtual ~ScoreFile() = default;
  // Reads the file into the two values; false when it could not be opened (the values are then untouched).
  virtual bool Load(std::int32_t& high_point, std::string& high_name) = 0;
  // Writes the file; a failure leaves any old file whole and is never reported.
  virtual void Save(std::int32_t high_point, const std::string& high_name) = 0;
};

// Keeps nothing: for a game played only to be shown or checked, which must never touch the player's record.
class NullScoreFile final : public ScoreFile {
 public:
  bool Load(std::int32_t&, std::string&) override { return false; }
  void Save(std::int32_t, const std::string&) override {}
};

}  // namespace kvz
