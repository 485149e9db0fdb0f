// Where finished replays are kept: "last.kvz", the last finished game, and "record.kvz", the game that
// set the current high score, in the per-user data folder beside the fallback score file.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "recorder.h"

namespace kvz::replay {

class ReplayShelf final : public ReplaySink {
 public:
  // `folder` is created when the first replay is kept; failures are told to `complaints`, one line each.
  ReplayShelf(std::string folder, std::ostream& complaints);

  // Replaces "last.kvz", and "record.kvz" too on a new high score, each atomically. A failure costs
  // only the replay: the game and the high-score file are never touched.
  void Keep(std::string_view header, std::string_view body, bool new_high_score) override;

  // Empty when there is no folder (no home at all): "/last.kvz" is no replay of ours.
  std::string LastPath() const { return folder_.empty() ? std::string() : folder_ + "/last.kvz"; }
  std::string RecordPath() const { return folder_.empty() ? std::string() : folder_ + "/record.kvz"; }

 private:
  std::string folder_;
  std::ostream& complaints_;
};

// $XDG_DATA_HOME/kavolenz/replays (~/.local/share/kavolenz/replays); empty when there is no home.
std::string ReplayFolder();

}  // namespace kvz::replay
