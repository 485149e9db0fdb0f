// The pace of a replay: reading "--speed S" and turning it into the interval between ticks.
#include "replay_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kvz::replay {

namespace {

constexpr double kSlowest = 0.25;
constexpr double kFastest = 16.0;
// At speed 1 a tick comes every 200 ms; 0.25 gives 800 ms, and 16 gives 12.5, which lround makes
// 13.
constexpr double kTickMilliseconds = 200.0;

}  // namespace

std::string ParseSpeed(std::string_view value, ReplayOptions& options) {
  if (value == "max") {
    options.fastest = true;
    return {};
  }
  double number = 0;
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The negated range test also refuses a parsed "nan". Trailing text such as "2x" stops the parse
  // short of the end and is refused too.
  if (failure != std::errc() || end != value.data() + value.size() || !(number >= kSlowest && number <= kFastest)) {
    return "--speed takes a number from 0.25 to 16 or \"max\", not \"" + std::string(value) + "\"";
  }
  // A later number undoes an earlier "max".
  options.fastest = false;
  options.speed = number;
  return {};
}

int PlaybackInterval(const ReplayOptions& options) {
  return options.fastest ? 0 : static_cast<int>(std::lround(kTickMilliseconds / options.speed));
}

}  // namespace kvz::replay
