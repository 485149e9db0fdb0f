// Reading "--replay FILE [--speed S]".
#include "replay_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kvz::replay {

namespace {

constexpr double kSlowest = 0.25;
constexpr double kFastest = 16.0;
constexpr double kTickMilliseconds = 200.0;

}  // namespace

std::optional<ReplayOptions> ParseReplayOptions(int argc, const char* const* argv, std::string& error) {
  error.clear();
  ReplayOptions options;
  bool replay = false;
  bool speed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument != "--replay" && argument != "--speed") continue;
    if (i + 1 >= argc) {
      error = std::string(argument) + " needs a value";
      return std::nullopt;
    }
    const std::string_view value = argv[++i];
    if (argument == "--replay") {
      replay = true;
      options.file = std::string(value);
    } else if (value == "max") {
      speed = true;
      options.fastest = true;
    } else {
      speed = true;
      double number = 0;
      const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
      if (failure != std::errc() || end != value.data() + value.size() || !(number >= kSlowest && number <= kFastest)) {
        error = "--speed takes a number from 0.25 to 16 or \"max\", not \"" + std::string(value) + "\"";
        return std::nullopt;
      }
      options.speed = number;
    }
  }
  if (speed && !replay) {
    error = "--speed needs --replay FILE";
    return std::nullopt;
  }
  if (!replay) return std::nullopt;
  return options;
}

int PlaybackInterval(const ReplayOptions& options) {
  return options.fastest ? 0 : static_cast<int>(std::lround(kTickMilliseconds / options.speed));
}

}  // namespace kvz::replay
