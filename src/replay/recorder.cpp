// The recorder writes the driver's own commands in the order the rules consumed them. A value a command
// needs (a draw, a box's answer) is written before the command that consumes it, since the driver queues
// them; consecutive ticks are counted and written as one "tick N" when anything else happens.
#include "recorder.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "high_name.h"
#include "script_words.h"

namespace kvz::replay {

using script::Word;

namespace {

// A text as a quoted script argument keeps every byte the replay's reader takes: a line break would end
// the line early (it becomes a space), and a NUL byte makes the reader refuse the whole file (it becomes
// U+FFFD, as a byte of a name that is no UTF-8 does). A name is three characters, so this holds a few bytes.
void AppendScriptSafe(std::string& out, char c) {
  if (c == '\n' || c == '\r') {
    out.push_back(' ');
  } else if (c == '\0') {
    out.append("\xEF\xBF\xBD");
  } else {
    out.push_back(c);
  }
}

}  // namespace

Recorder::Recorder(const GameState& state, ReplaySink& sink) : state_(state), sink_(sink) {}

void Recorder::Entering(Entry entry) {
  if (entry == Entry::kStart && !recording_) {
    Begin();
  } else if (recording_ && entry != Entry::kTick) {
    FlushTicks();
  }
}

void Recorder::Entered(Entry entry, std::int16_t key_code) {
  if (!recording_) return;
  random_line_open_ = false;
  switch (entry) {
    case Entry::kTick: ++pending_ticks_; break;
    case Entry::kKey:
      AppendWord(Word::kKey);
      Append(" ");
      AppendNumber(key_code);
      Append("\n");
      break;
    case Entry::kStart: AppendLine(Word::kStart); break;
    case Entry::kPause: AppendLine(Word::kPause); break;
    case Entry::kExit: AppendLine(Word::kExit); break;
    case Entry::kClose:
      // The driver reads nothing after the window closed, so the dump goes first; closing changes no state.
      AppendLine(Word::kDump);
      AppendLine(Word::kClose);
      Finish(false);
      return;
  }
  if (game_over_) Finish(true);
}

void Recorder::Drew(double value) {
  if (!recording_) return;
  char text[32];
  // Shortest form that reads back as exactly this double.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  if (random_line_open_) {
    body_.pop_back();  // the line break, so the draws of one event share a line
    Append(" ");
  } else {
    AppendWord(Word::kRandom);
    Append(" ");
  }
  Append(std::string_view(text, static_cast<std::size_t>(end - text)));
  Append("\n");
  random_line_open_ = true;
}

void Recorder::Confirmed(bool yes) {
  if (!recording_) return;
  random_line_open_ = false;
  AppendWord(Word::kConfirm);
  Append(" ");
  Append(yes ? script::kYes : script::kNo);
  Append("\n");
}

void Recorder::Answered(std::string_view answer) {
  if (!recording_) return;
  random_line_open_ = false;
  // The rules keep only what FitHighName makes of it, so that is all the replay needs.
  AppendQuoted(Word::kAnswer, FitHighName(std::string(answer)));
}

void Recorder::Begin() {
  recording_ = true;
  game_over_ = false;
  random_line_open_ = false;
  pending_ticks_ = 0;
  high_point_at_start_ = state_.HighPoint;
  body_.clear();
  body_.reserve(kReservedBytes);
  AppendWord(Word::kSet);
  Append(" ");
  Append(script::NameOf(script::Variable::kHighPoint));
  Append(" ");
  AppendNumber(state_.HighPoint);
  Append("\n");
  AppendQuoted(Word::kHighName, state_.HighName);
}

void Recorder::Finish(bool dump) {
  FlushTicks();
  if (dump) AppendLine(Word::kDump);
  recording_ = false;
  sink_.StoreReplay(ReplayHeader(state_.Points), body_, state_.HighPoint != high_point_at_start_);
}

void Recorder::FlushTicks() {
  if (pending_ticks_ == 0) return;
  AppendWord(Word::kTick);
  Append(" ");
  AppendNumber(pending_ticks_);
  Append("\n");
  pending_ticks_ = 0;
  random_line_open_ = false;
}

void Recorder::AppendNumber(long long value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Append(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void Recorder::AppendLine(Word command) {
  AppendWord(command);
  Append("\n");
}

void Recorder::AppendQuoted(Word command, std::string_view text) {
  AppendWord(command);
  Append(" \"");
  for (char c : text) AppendScriptSafe(body_, c);
  Append("\"\n");
}

std::string ReplayHeader(std::int32_t final_score) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return "# KavolenZ " KVZ_VERSION " replay, recorded " + std::string(date) + ", final score " +
         std::to_string(final_score) + "\n";
}

}  // namespace kvz::replay
