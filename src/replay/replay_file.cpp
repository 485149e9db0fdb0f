// Reading and checking a replay before it is watched.
#include "replay_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>
#include <utility>

#include "game_state.h"
#include "lifecycle.h"
#include "null_ports.h"
#include "read_file.h"
#include "score_file.h"
#include "script_runner.h"
#include "script_words.h"
#include "scripted_host.h"

namespace kvz::replay {

ReplayText ReadReplayFile(const std::string& path) {
  // One byte more than allowed tells a file that is too large, whatever its size claimed.
  files::ReadResult file = files::ReadFileStart(path, kLargestReplay + 1);
  ReplayText result;
  switch (file.status) {
    case files::ReadStatus::kRead: break;
    case files::ReadStatus::kNotRegular: return {{}, "not a regular file"};
    case files::ReadStatus::kMissing:
    case files::ReadStatus::kUnopenable:
    case files::ReadStatus::kReadError:
    case files::ReadStatus::kTooLarge: return {{}, std::strerror(file.error)};
  }
  result.text = std::move(file.bytes);
  const std::size_t done = result.text.size();
  if (done > kLargestReplay) {
    result.error = "larger than " + std::to_string(kLargestReplay / (1024 * 1024)) + " MB";
    // A single endless line is the likelier fault, and worth its line number.
    std::size_t start = 0;
    for (int line = 1; start < done; ++line) {
      const std::size_t end = std::min(result.text.find('\n', start), done);
      if (end - start > script::kLongestLine) {
        result.error = "the line is longer than " + std::to_string(script::kLongestLine) + " bytes";
        result.error_line = line;
        break;
      }
      start = end + 1;
    }
  }
  if (!result.error.empty()) result.text = std::string();
  return result;
}

ReplayHeading ReadHeading(std::string_view text) {
  ReplayHeading heading;
  const std::string_view line = text.substr(0, text.find('\n'));
  if (line.rfind("# KavolenZ ", 0) != 0) return heading;
  constexpr std::string_view kRecorded = "recorded ";
  constexpr std::string_view kScore = ", final score ";
  const auto recorded = line.find(kRecorded);
  const auto score = line.rfind(kScore);
  if (recorded == std::string_view::npos || score == std::string_view::npos || score < recorded) return heading;
  heading.recorded = std::string(line.substr(recorded + kRecorded.size(), score - recorded - kRecorded.size()));
  const std::string_view number = line.substr(score + kScore.size());
  std::int32_t value = 0;
  const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (failure == std::errc() && end == number.data() + number.size()) heading.final_score = value;
  return heading;
}

ScriptOpening ReadOpening(std::string_view text) {
  ScriptOpening opening;
  while (!text.empty()) {
    const std::string_view line = script::TakeLine(text);
    const auto command = script::CommandOf(line);
    if (command == script::Word::kStart) break;
    if (command == script::Word::kLoad) {
      opening.loads = true;
      break;
    }
    if (command == script::Word::kSet) {
      const auto words = script::Words(line);
      if (words.size() != 3 || words[1] != script::NameOf(script::Variable::kHighPoint)) continue;
      std::int32_t value = 0;
      const auto [stop, error] = std::from_chars(words[2].data(), words[2].data() + words[2].size(), value);
      if (error == std::errc() && stop == words[2].data() + words[2].size()) opening.high_point = value;
    } else if (command == script::Word::kHighName) {
      if (const auto name = script::QuotedText(line)) opening.high_name = std::string(*name);
    }
  }
  return opening;
}

std::optional<ReplayFault> CheckReplay(const std::string& text, std::chrono::milliseconds longest) {
  const auto give_up_at = std::chrono::steady_clock::now() + longest;
  // No script holds a NUL byte: this is some other kind of file, and its first line says no more.
  if (const auto nul = text.find('\0'); nul != std::string::npos) {
    const auto line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
    return ReplayFault{line + 1, "a NUL byte: this is no replay but some other kind of file"};
  }
  GameState state;
  // Nothing is shown or heard; the script answers the lifecycle's questions.
  script::ScriptedHost host;
  NullPortSet nothing;
  NullScoreFile scores;
  Lifecycle lifecycle(state, host.PortsWith(nothing.display, nothing.sound, nothing.music), scores, "");
  std::istringstream in(text);
  script::ScriptRunner runner(in, {state, lifecycle, host});
  try {
    // The clock is read every so many steps; each step is one command, one tick or a bounded run of
    // skipped lines, so a check overruns its time by a few milliseconds at most.
    constexpr unsigned kStepsBetweenLooks = 1024;
    for (unsigned steps = 1; runner.Next() != script::ScriptRunner::Step::kEnd; ++steps) {
      if (steps % kStepsBetweenLooks == 0 && std::chrono::steady_clock::now() >= give_up_at) {
        const auto ms = longest.count();
        const std::string limit = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
        return ReplayFault{runner.line_number(),
                           "checking the replay took longer than " + limit + ", so it is not played"};
      }
    }
  } catch (const script::ScriptFault& fault) {
    return ReplayFault{fault.line(), fault.what()};
  }
  return std::nullopt;
}

}  // namespace kvz::replay
