// Records a game, from the click on START to its end, as a script the driver and the window play back:
// the high score it started against, every draw, tick, key, click and box answer the rules consumed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game_state.h"
#include "ports.h"
#include "script_words.h"

namespace kvz::replay {

// Where a finished recording goes.
class ReplaySink {
 public:
  virtual ~ReplaySink() = default;
  // `header` and `body` make the file together; `new_high_score` when the game set the high score.
  virtual void StoreReplay(std::string_view header, std::string_view body, bool new_high_score) = 0;
};

// The ways the window hands an event to the lifecycle.
enum class Entry { kStart, kPause, kExit, kClose, kKey, kTick };

class Recorder final : public GameEnd {
 public:
  // The buffer reserved at each START: hours of play fit, so appending to it allocates nothing.
  static constexpr std::size_t kReservedBytes = 1024 * 1024;

  Recorder(const GameState& state, ReplaySink& sink);

  // Runs `call`, the lifecycle's handling of `entry`, and records it; `key_code` for kKey only.
  template <typename Call>
  void Record(Entry entry, std::int16_t key_code, Call&& call) {
    Entering(entry);
    call();
    Entered(entry, key_code);
  }

  // What the decorated ports saw while an entry ran.
  void Drew(double value);
  void Confirmed(bool yes);
  void Answered(std::string_view answer);
  // The lifecycle's watcher: the game ends once the entry that ended it has run.
  void GameOver() override { game_over_ = true; }

  bool recording() const { return recording_; }
  // The script so far, without its header.
  std::string_view body() const { return body_; }

 private:
  void Entering(Entry entry);
  void Entered(Entry entry, std::int16_t key_code);
  void Begin();
  void Finish(bool dump);
  void FlushTicks();
  void Append(std::string_view text) { body_.append(text); }
  void AppendNumber(long long value);
  void AppendWord(script::Word command) { Append(script::NameOf(command)); }
  // The command alone on its line.
  void AppendLine(script::Word command);
  // The command and a text in double quotes.
  void AppendQuoted(script::Word command, std::string_view text);

  const GameState& state_;
  ReplaySink& sink_;
  bool recording_ = false;
  bool game_over_ = false;
  bool random_line_open_ = false;
  long pending_ticks_ = 0;
  std::int32_t high_point_at_start_ = 0;
  std::string body_;
};

// The generator as the rules see it, each draw also told to the recorder.
class RecordedRandom final : public Random {
 public:
  RecordedRandom(Random& inner, Recorder& recorder) : inner_(inner), recorder_(recorder) {}
  void Reseed() override { inner_.Reseed(); }
  double Draw() override {
    const double value = inner_.Draw();
    recorder_.Drew(value);
    return value;
  }

 private:
  Random& inner_;
  Recorder& recorder_;
};

// The boxes as the rules see them, each answer also told to the recorder.
class RecordedBoxes final : public Boxes {
 public:
  RecordedBoxes(Boxes& inner, Recorder& recorder) : inner_(inner), recorder_(recorder) {}
  bool AskSure() override {
    const bool yes = inner_.AskSure();
    recorder_.Confirmed(yes);
    return yes;
  }
  std::string AskName(std::string_view default_text) override {
    std::string answer = inner_.AskName(default_text);
    recorder_.Answered(answer);
    return answer;
  }
  void ShowSupport() override { inner_.ShowSupport(); }

 private:
  Boxes& inner_;
  Recorder& recorder_;
};

// The comment line a replay starts with: program version, date and time (UTC), final score.
std::string ReplayHeader(std::int32_t final_score);

}  // namespace kvz::replay
