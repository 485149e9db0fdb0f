// Reading and checking a replay before it is watched.
#include "replay_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <sstream>
#include <utility>

#include "game_state.h"
#include "lifecycle.h"
#include "null_ports.h"
#include "read_file.h"
#include "script_runner.h"

namespace kvz::replay {

namespace {

// Plays a script with nothing shown or heard; answers the lifecycle's questions from the script.
class SilentStage final : public script::Stage, public Boxes, public Window {
 public:
  bool Enabled(Button control) const override { return enabled_[static_cast<std::size_t>(control)]; }
  std::int32_t Interval() const override { return timer.Interval(); }
  void SetIntervalQuietly(std::int32_t milliseconds) override { timer.SetInterval(milliseconds); }
  void AppendDraw(double value) override { random.Append(value); }
  void SetNextConfirm(bool yes) override { answers_.SetNextConfirm(yes); }
  void SetNextAnswer(std::string answer) override { answers_.SetNextAnswer(std::move(answer)); }
  void Closed() override { ended_ = true; }
  bool Ended() const override { return ended_; }

  bool AskSure() override { return answers_.TakeConfirm(); }
  std::string AskName(std::string_view) override { return answers_.TakeAnswer(); }
  void ShowSupport() override {}

  void CenterOnScreen() override {}
  void FocusGame() override {}
  void Quit() override { ended_ = true; }

  // The labels' enabled states follow the lifecycle's calls, as the window's do.
  class Labels final : public Panel {
   public:
    explicit Labels(SilentStage& stage) : stage_(stage) {}
    void SetCaption(Caption, std::string_view) override {}
    void SetBarWidth(Bar, double) override {}
    void SetArrowVisible(std::int16_t, bool) override {}
    void SetEnabled(Button control, bool enabled) override {
      stage_.enabled_[static_cast<std::size_t>(control)] = enabled;
    }

   private:
    SilentStage& stage_;
  };

  NullTimer timer;
  script::QueuedRandom random;

 private:
  script::ScriptAnswers answers_;
  std::array<bool, 3> enabled_{true, false, true};
  bool ended_ = false;
};

class NoScoreFile final : public ScoreFile {
 public:
  bool Load(std::int32_t&, std::string&) override { return false; }
  void Save(std::int32_t, const std::string&) override {}
};

}  // namespace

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
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("start")) break;
    if (line.starts_with("load")) {
      opening.loads = true;
      break;
    }
    if (line.starts_with("set HighPoint ")) {
      std::int32_t value = 0;
      const auto digits = line.substr(14);
      const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (error == std::errc()) opening.high_point = value;
    } else if (line.starts_with("highname ")) {
      const auto first = line.find('"');
      const auto last = line.rfind('"');
      if (first != last) opening.high_name = std::string(line.substr(first + 1, last - first - 1));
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
  SilentStage stage;
  SilentStage::Labels labels(stage);
  NullDisplay display;
  NullSound sound;
  NullMusic music;
  NoScoreFile scores;
  Lifecycle lifecycle(state, Ports{display, labels, stage.timer, stage, stage, sound, music, stage.random}, scores, "");
  std::istringstream in(text);
  script::ScriptRunner runner(in, {state, lifecycle, stage});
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
