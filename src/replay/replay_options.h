// What "--replay FILE [--speed S]" asks for: the file to watch and the pace of its ticks.
#pragma once

#include <string>
#include <string_view>

namespace kvz::replay {

struct ReplayOptions {
  std::string file;
  double speed = 1.0;    // 0.25 to 16 times the game's own pace
  bool fastest = false;  // "--speed max": a tick as soon as the window has repainted
  // "--refusal-box": a refused file is told in a box too, for a watch started from the options menu,
  // where nobody reads stderr.
  bool refusal_box = false;
};

// Reads the S of "--speed S" into `options`: a number from 0.25 to 16, or "max". Returns what is wrong
// with it, or nothing.
std::string ParseSpeed(std::string_view value, ReplayOptions& options);

// Milliseconds between the ticks of a playback: the game's 200 divided by the speed, 0 for the fastest.
int PlaybackInterval(const ReplayOptions& options);

}  // namespace kvz::replay
