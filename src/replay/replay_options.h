// The command line's request to watch a replay: "--replay FILE [--speed S]".
#pragma once

#include <optional>
#include <string>

namespace kvz::replay {

struct ReplayOptions {
  std::string file;
  double speed = 1.0;     // 0.25 to 16 times the game's own pace
  bool fastest = false;   // "--speed max": a tick as soon as the window has repainted
};

// The replay asked for, if any. Other arguments are left alone (Qt's own, and the game's other options).
// On a bad "--replay" or "--speed", `error` says why and the result is empty.
std::optional<ReplayOptions> ParseReplayOptions(int argc, const char* const* argv, std::string& error);

// Milliseconds between the ticks of a playback: the game's 200 divided by the speed, 0 for the fastest.
int PlaybackInterval(const ReplayOptions& options);

}  // namespace kvz::replay
