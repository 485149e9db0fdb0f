// Keeping replays with the same atomic writes as the high-score file.
#include "replay_shelf.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "atomic_file.h"

namespace kvz::replay {

ReplayShelf::ReplayShelf(std::string folder, std::ostream& complaints)
    : folder_(std::move(folder)), complaints_(complaints) {}

void ReplayShelf::Keep(std::string_view header, std::string_view body, bool new_high_score) {
  if (folder_.empty()) return;  // no home at all: there is nowhere to keep anything
  std::string failed;
  if (!MakeDirectories(folder_)) {
    failed = folder_;
  } else if (!WriteFileAtomically(LastPath(), {header, body})) {
    failed = LastPath();
  } else if (new_high_score && !WriteFileAtomically(RecordPath(), {header, body})) {
    failed = RecordPath();
  }
  if (!failed.empty()) {
    complaints_ << "kavolenz: the replay could not be kept in " << failed << ": " << std::strerror(errno) << '\n';
    complaints_.flush();
  }
}

std::string ReplayFolder() {
  const std::string home = UserDataHome();
  return home.empty() ? std::string() : home + "/kavolenz/replays";
}

}  // namespace kvz::replay
