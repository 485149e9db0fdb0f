// Where finished replays are kept: "last.kvz", the last finished game, and "record.kvz", the game that
// set the current high score, in the per-user data folder beside the fallback score file.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "recorder.h"

namespace kvz::replay {

// Runs `keep` (the writing of "record.kvz") only when the game that just ended holds the record on disk,
// deciding and writing while no other copy of the game can change that; true when it ran.
using RecordGate = std::function<bool(const std::function<void()>& keep)>;

class ReplayShelf final : public ReplaySink {
 public:
  // `folder` is created when the first replay is kept; failures are told to `complaints`, one line each.
  // Without a `record_gate` every new high score of this copy is taken for the record. Removes the
  // temporary files that a killed save of either replay left behind.
  ReplayShelf(std::string folder, std::ostream& complaints, RecordGate record_gate = {});

  // Replaces "last.kvz", and "record.kvz" too on a new high score that the record gate lets through, each
  // atomically. A failure costs only the replay: the game and the high-score file are never touched.
  void StoreReplay(std::string_view header, std::string_view body, bool new_high_score) override;

  // Empty when there is no folder (no home at all): "/last.kvz" is no replay of ours.
  std::string LastPath() const { return folder_.empty() ? std::string() : folder_ + "/last.kvz"; }
  std::string RecordPath() const { return folder_.empty() ? std::string() : folder_ + "/record.kvz"; }

 private:
  std::string folder_;
  std::ostream& complaints_;
  RecordGate record_gate_;
};

// $XDG_DATA_HOME/kavolenz/replays (~/.local/share/kavolenz/replays); empty when there is no home.
std::string ReplayFolder();

}  // namespace kvz::replay
