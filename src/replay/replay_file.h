// Opening a replay to watch: reading the file within bounds, and playing it once without a window, so a
// bad file is refused with its line before anything is shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvz::replay {

// Far beyond any game's replay; a larger file is refused unread.
constexpr std::size_t kLargestReplay = 32 * 1024 * 1024;

struct ReplayText {
  std::string text;
  std::string error;   // empty when `text` is the file
  int error_line = 0;  // the line the error is about, 0 for the whole file
};

// The whole file, or why it cannot be watched (missing, not a regular file, too large, unreadable).
ReplayText ReadReplayFile(const std::string& path);

// What a replay needs before its first line plays: the high score it was recorded against (the lines
// before its first "load" or "start") and whether it loads the window itself.
struct ScriptOpening {
  bool loads = false;
  std::optional<std::int32_t> high_point;
  std::optional<std::string> high_name;
};
ScriptOpening ReadOpening(std::string_view text);

// What a kept replay's first line says of its game: when it was recorded and its final score; empty for
// a file without that line.
struct ReplayHeading {
  std::string recorded;  // "2026-12-14 10:00:00 UTC"
  std::optional<std::int32_t> final_score;
};
ReplayHeading ReadHeading(std::string_view text);

struct ReplayFault {
  int line = 0;
  std::string message;
};

// The longest a check may run. A recorded game of hours is checked in well under a second; a crafted file
// can keep the rules busy for minutes (a run of ties that never ends the game), and nothing is shown
// while it is checked.
inline constexpr std::chrono::milliseconds kLongestCheck{3000};

// Plays the script through the rules and lifecycle on silent ports; the first fault it meets, if any. A
// check that runs longer than `longest` is given up and the replay refused, at the line it had reached.
std::optional<ReplayFault> CheckReplay(const std::string& text, std::chrono::milliseconds longest = kLongestCheck);

}  // namespace kvz::replay
