// Keeping replays with the same atomic writes as the high-score file.
#include "replay_shelf.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "folders.h"
#include "replace_file.h"

namespace kvz::replay {

ReplayShelf::ReplayShelf(std::string folder, std::ostream& complaints, RecordGate record_gate)
    : folder_(std::move(folder)), complaints_(complaints), record_gate_(std::move(record_gate)) {
  if (folder_.empty()) return;
  // A save killed before its rename leaves its temporary file; the start removes the stale ones.
  files::RemoveStaleTemporaries(LastPath());
  files::RemoveStaleTemporaries(RecordPath());
}

void ReplayShelf::StoreReplay(std::string_view header, std::string_view body, bool new_high_score) {
  if (folder_.empty()) return;  // no home at all: there is nowhere to keep anything
  std::string failed;
  int error = 0;
  if (!files::MakeFolders(folder_)) {
    failed = folder_;
    error = errno;
  } else if (const auto last = files::ReplaceFile(LastPath(), {header, body}); !last.ok()) {
    failed = LastPath();
    error = last.error;
  } else if (new_high_score) {
    files::ReplaceOutcome record;
    const auto keep_record = [&] { record = files::ReplaceFile(RecordPath(), {header, body}); };
    // Another copy may hold a higher record on disk: then "record.kvz" stays that copy's game.
    if (record_gate_) {
      record_gate_(keep_record);
    } else {
      keep_record();
    }
    if (!record.ok()) {
      failed = RecordPath();
      error = record.error;
    }
  }
  if (!failed.empty()) {
    complaints_ << "kavolenz: the replay could not be kept in " << failed << ": " << std::strerror(error) << '\n';
    complaints_.flush();
  }
}

std::string ReplayFolder() {
  const std::string home = files::DataHome();
  return home.empty() ? std::string() : home + "/kavolenz/replays";
}

}  // namespace kvz::replay
