// The script language: reading lines within bounds, and playing each command on the rules and lifecycle.
#include "script_runner.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace kvz::script {

namespace {

// A line that cannot be understood; carries the message, the runner adds the line.
struct Malformed {
  std::string message;
};

// A message quotes at most this many bytes of what it complains about.
constexpr std::size_t kMaxQuotedBytes = 80;

// `text` in double quotes for a message: cut after 80 bytes (marked "..."), and every byte outside
// printable ASCII, the quote and the backslash written as an escape, so a message is one short line of
// plain text whatever the script held.
std::string Quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : text.substr(0, kMaxQuotedBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xf];
    } else {
      quoted += c;
    }
  }
  if (text.size() > kMaxQuotedBytes) quoted += "...";
  return quoted + '"';
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

template <typename Integer>
Integer ParseInteger(std::string_view word, long long lowest, long long highest) {
  long long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < lowest || value > highest) {
    throw Malformed{"expected a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) +
                    ", got " + Quote(word)};
  }
  return static_cast<Integer>(value);
}

std::int16_t ParseInt16(std::string_view word, long long lowest = std::numeric_limits<std::int16_t>::min(),
                        long long highest = std::numeric_limits<std::int16_t>::max()) {
  return ParseInteger<std::int16_t>(word, lowest, highest);
}

double ParseRandom(std::string_view word) {
  double value = 0;
  // General format, so the exponent form a recorder may write for a tiny draw reads back too.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
  if (error != std::errc() || end != word.data() + word.size() || !(value >= 0.0 && value < 1.0)) {
    throw Malformed{"a random value must be a decimal from 0 up to but not including 1, got " + Quote(word)};
  }
  return value;
}

// The text between the first and the last double quote of the line.
std::string QuotedText(std::string_view line) {
  const auto first = line.find('"');
  const auto last = line.rfind('"');
  if (first == std::string_view::npos || first == last) throw Malformed{"expected a text in double quotes"};
  return std::string(line.substr(first + 1, last - first - 1));
}

void ExpectWords(const std::vector<std::string_view>& words, std::size_t count) {
  if (words.size() != count) {
    throw Malformed{Quote(words[0]) + " takes " + std::to_string(count - 1) + " argument(s)"};
  }
}

}  // namespace

ScriptRunner::Step ScriptRunner::Next() {
  try {
    std::string line;
    int skipped = 0;
    while (!targets_.stage.Ended()) {
      if (pending_ticks_ > 0) {
        // Ticks while the timer stands still are ones the window would never have delivered; the rest of
        // the run goes at once, as nothing in them could start the timer again.
        if (targets_.stage.Interval() == 0) {
          pending_ticks_ = 0;
          continue;
        }
        --pending_ticks_;
        targets_.lifecycle.game().GameTick();
        return Step::kTick;
      }
      if (!ReadLine(line)) return Step::kEnd;
      if (line.empty() || line[0] == '#' || line.find_first_not_of(' ') == std::string::npos) {
        // A file of nothing but blank lines would otherwise keep a watcher here for all of them.
        if (++skipped == kMostSkippedLines) return Step::kCommand;
        continue;
      }
      Execute(line);
      if (pending_ticks_ == 0) return Step::kCommand;
    }
    return Step::kEnd;
  } catch (const Malformed& malformed) {
    throw ScriptFault(line_number_, malformed.message, kExitMalformedLine);
  } catch (const EmptyRandomQueue& empty) {
    throw ScriptFault(line_number_, empty.what(), kExitEmptyRandomQueue);
  }
}

void RunToEnd(ScriptRunner& runner) {
  while (runner.Next() != ScriptRunner::Step::kEnd) {
  }
}

// Reads up to the next LF without holding more than one line's limit (its CR included), however long the
// line is.
bool ScriptRunner::ReadLine(std::string& line) {
  line.clear();
  std::streambuf* in = script_.rdbuf();
  if (in == nullptr) return false;
  using Traits = std::streambuf::traits_type;
  bool any = false;
  for (;;) {
    const auto c = in->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) break;
    if (!any) ++line_number_;
    any = true;
    if (Traits::to_char_type(c) == '\n') break;
    if (line.size() == kLongestLine) {
      throw Malformed{"the line is longer than " + std::to_string(kLongestLine) + " bytes"};
    }
    line.push_back(Traits::to_char_type(c));
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

const ScriptRunner::Command ScriptRunner::kCommands[] = {
    {"kinds", 0, [](ScriptRunner& self, const Line&) { self.ReadGrid(true); }},
    {"locks", 0, [](ScriptRunner& self, const Line&) { self.ReadGrid(false); }},
    {"set", 2, [](ScriptRunner& self, const Line& line) { self.SetVariable(line.words[1], line.words[2]); }},
    {"highname", kAnyArguments,
     [](ScriptRunner& self, const Line& line) { self.targets_.state.HighName = QuotedText(line.text); }},
    {"pair", 6,
     [](ScriptRunner& self, const Line& line) {
       for (std::size_t i = 0; i < 2; ++i) {
         Block& block = self.targets_.state.CurPair[i];
         block.X = ParseInt16(line.words[1 + 3 * i], 0, kBoardSize - 1);
         block.Y = ParseInt16(line.words[2 + 3 * i], 0, kBoardSize - 1);
         block.Kind = ParseInt16(line.words[3 + 3 * i], 0, 7);
       }
     }},
    {"nextpair", 2,
     [](ScriptRunner& self, const Line& line) {
       self.targets_.state.NextPair[0].Kind = ParseInt16(line.words[1], 0, 7);
       self.targets_.state.NextPair[1].Kind = ParseInt16(line.words[2], 0, 7);
     }},
    {"random", kAnyArguments,
     [](ScriptRunner& self, const Line& line) {
       if (line.words.size() < 2) throw Malformed{"\"random\" needs at least one value"};
       for (std::size_t i = 1; i < line.words.size(); ++i) self.targets_.stage.AppendDraw(ParseRandom(line.words[i]));
     }},
    {"answer", kAnyArguments,
     [](ScriptRunner& self, const Line& line) { self.targets_.stage.SetNextAnswer(QuotedText(line.text)); }},
    {"confirm", 1,
     [](ScriptRunner& self, const Line& line) {
       if (line.words[1] != "yes" && line.words[1] != "no") throw Malformed{"\"confirm\" takes yes or no"};
       self.targets_.stage.SetNextConfirm(line.words[1] == "yes");
     }},
    {"load", 0, [](ScriptRunner& self, const Line&) { self.targets_.lifecycle.Load(); }},
    // A click on a disabled label is never delivered.
    {"start", 0,
     [](ScriptRunner& self, const Line&) {
       if (self.targets_.stage.Enabled(Button::lblStart)) self.targets_.lifecycle.ClickStart();
     }},
    {"pause", 0,
     [](ScriptRunner& self, const Line&) {
       if (self.targets_.stage.Enabled(Button::lblPause)) self.targets_.lifecycle.ClickPause();
     }},
    {"exit", 0,
     [](ScriptRunner& self, const Line&) {
       if (self.targets_.stage.Enabled(Button::lblExit)) self.targets_.lifecycle.ClickExit();
     }},
    {"close", 0,
     [](ScriptRunner& self, const Line&) {
       self.targets_.lifecycle.Close();
       self.targets_.stage.Closed();
     }},
    // The ticks are played one at a time by Next, so a watcher sees each.
    {"tick", kAnyArguments,
     [](ScriptRunner& self, const Line& line) {
       if (line.words.size() > 2) throw Malformed{"\"tick\" takes at most one argument"};
       self.pending_ticks_ = line.words.size() == 2 ? ParseInteger<long>(line.words[1], 0, 100'000'000) : 1;
     }},
    {"key", 1,
     [](ScriptRunner& self, const Line& line) { self.targets_.lifecycle.game().HandleKey(ParseInt16(line.words[1])); }},
    {"spawn", 0, [](ScriptRunner& self, const Line&) { self.targets_.lifecycle.game().SpawnPair(); }},
    {"find", 0,
     [](ScriptRunner& self, const Line&) {
       self.targets_.stage.Counted(self.targets_.lifecycle.game().FindMatches());
     }},
    {"settle", 1,
     [](ScriptRunner& self, const Line& line) {
       self.targets_.stage.Settled(self.targets_.lifecycle.game().SettleBoard(ParseInt16(line.words[1], 0, 3)));
     }},
    {"resolve", 0, [](ScriptRunner& self, const Line&) { self.targets_.lifecycle.game().ResolveBoard(); }},
    {"rotate", 0, [](ScriptRunner& self, const Line&) { self.targets_.lifecycle.game().RotateGravity(); }},
    {"dump", 0, [](ScriptRunner& self, const Line&) { self.targets_.stage.Dump(); }},
};

void ScriptRunner::Execute(const std::string& text) {
  const auto words = Words(text);
  for (const Command& command : kCommands) {
    if (command.name != words[0]) continue;
    if (command.arguments != kAnyArguments) ExpectWords(words, command.arguments + 1);
    command.run(*this, Line{text, words});
    return;
  }
  throw Malformed{"unknown command " + Quote(words[0])};
}

void ScriptRunner::ReadGrid(bool kinds) {
  const char highest = kinds ? '7' : '9';
  for (std::size_t row = 0; row < kBoardSize; ++row) {
    std::string line;
    if (!ReadLine(line)) throw Malformed{"the grid ends after " + std::to_string(row) + " of 16 lines"};
    if (line.size() != kBoardSize) throw Malformed{"a grid line must hold exactly 16 characters"};
    for (std::size_t column = 0; column < kBoardSize; ++column) {
      const char c = line[column];
      if (c != '.' && (c < '0' || c > highest)) {
        const std::string quoted = Quote(std::string_view(&c, 1));
        throw Malformed{"unexpected character '" + quoted.substr(1, quoted.size() - 2) + "' in a grid line"};
      }
      const auto value = static_cast<std::int16_t>(c == '.' ? 0 : c - '0');
      Block& cell = targets_.state.Board[row][column];
      (kinds ? cell.Kind : cell.Lock) = value;
    }
  }
}

void ScriptRunner::SetVariable(std::string_view name, std::string_view value) {
  GameState& state = targets_.state;
  const auto flag = [&value] { return ParseInt16(value, kTrue, kFalse); };
  if (name == "Gravity") {
    state.Gravity = ParseInt16(value, 0, 3);
  } else if (name == "Level") {
    state.Level = ParseInt16(value);
  } else if (name == "GaugeGain") {
    state.GaugeGain = ParseInt16(value);
  } else if (name == "GravityGauge") {
    state.GravityGauge = ParseInt16(value);
  } else if (name == "DangerCount") {
    state.DangerCount = ParseInt16(value);
  } else if (name == "SavedInterval") {
    state.SavedInterval = ParseInt16(value);
  } else if (name == "Points" || name == "HighPoint") {
    const auto number = ParseInteger<std::int32_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max());
    (name == "Points" ? state.Points : state.HighPoint) = number;
  } else if (name == "KeyReady") {
    state.KeyReady = flag();
  } else if (name == "Landed") {
    state.Landed = flag();
  } else if (name == "FirstSpawn") {
    state.FirstSpawn = flag();
  } else if (name == "Interval") {
    targets_.stage.SetIntervalQuietly(ParseInteger<std::int32_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
  } else {
    throw Malformed{"unknown variable " + Quote(name)};
  }
}

}  // namespace kvz::script
