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
std::string Quoted(std::string_view line) {
  const auto text = QuotedText(line);
  if (!text) throw Malformed{"expected a text in double quotes"};
  return std::string(*text);
}

// Whether the words after the command are as many as the command takes.
void CheckShape(const WordEntry& entry, std::size_t arguments) {
  switch (entry.shape) {
    case Shape::kWords:
      if (arguments != entry.arguments) {
        throw Malformed{Quote(entry.name) + " takes " + std::to_string(entry.arguments) + " argument(s)"};
      }
      break;
    case Shape::kOneOrMore:
      if (arguments == 0) throw Malformed{Quote(entry.name) + " needs at least one value"};
      break;
    case Shape::kAtMostOne:
      if (arguments > 1) throw Malformed{Quote(entry.name) + " takes at most one argument"};
      break;
    case Shape::kQuotedText: break;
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
      if (PlaysNothing(line)) {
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
    {Word::kKinds, [](ScriptRunner& self, const Line&) { self.ReadGrid(true); }},
    {Word::kLocks, [](ScriptRunner& self, const Line&) { self.ReadGrid(false); }},
    {Word::kSet, [](ScriptRunner& self, const Line& line) { self.SetVariable(line.words[1], line.words[2]); }},
    {Word::kHighName, [](ScriptRunner& self, const Line& line) { self.targets_.state.HighName = Quoted(line.text); }},
    {Word::kPair,
     [](ScriptRunner& self, const Line& line) {
       for (std::size_t i = 0; i < 2; ++i) {
         Block& block = self.targets_.state.CurPair[i];
         block.X = ParseInt16(line.words[1 + 3 * i], 0, kBoardSize - 1);
         block.Y = ParseInt16(line.words[2 + 3 * i], 0, kBoardSize - 1);
         block.Kind = ParseInt16(line.words[3 + 3 * i], 0, 7);
       }
     }},
    {Word::kNextPair,
     [](ScriptRunner& self, const Line& line) {
       self.targets_.state.NextPair[0].Kind = ParseInt16(line.words[1], 0, 7);
       self.targets_.state.NextPair[1].Kind = ParseInt16(line.words[2], 0, 7);
     }},
    {Word::kRandom,
     [](ScriptRunner& self, const Line& line) {
       for (std::size_t i = 1; i < line.words.size(); ++i) self.targets_.stage.AppendDraw(ParseRandom(line.words[i]));
     }},
    {Word::kAnswer, [](ScriptRunner& self, const Line& line) { self.targets_.stage.SetNextAnswer(Quoted(line.text)); }},
    {Word::kConfirm,
     [](ScriptRunner& self, const Line& line) {
       if (line.words[1] != kYes && line.words[1] != kNo) throw Malformed{"\"confirm\" takes yes or no"};
       self.targets_.stage.SetNextConfirm(line.words[1] == kYes);
     }},
    {Word::kLoad, [](ScriptRunner& self, const Line&) { self.targets_.lifecycle.Load(); }},
    // A click on a disabled label is never delivered.
    {Word::kStart,
     [](ScriptRunner& self, const Line&) {
       if (self.targets_.stage.Enabled(Button::lblStart)) self.targets_.lifecycle.ClickStart();
     }},
    {Word::kPause,
     [](ScriptRunner& self, const Line&) {
       if (self.targets_.stage.Enabled(Button::lblPause)) self.targets_.lifecycle.ClickPause();
     }},
    {Word::kExit,
     [](ScriptRunner& self, const Line&) {
       if (self.targets_.stage.Enabled(Button::lblExit)) self.targets_.lifecycle.ClickExit();
     }},
    {Word::kClose,
     [](ScriptRunner& self, const Line&) {
       self.targets_.lifecycle.Close();
       self.targets_.stage.Closed();
     }},
    // The ticks are played one at a time by Next, so a watcher sees each.
    {Word::kTick,
     [](ScriptRunner& self, const Line& line) {
       self.pending_ticks_ = line.words.size() == 2 ? ParseInteger<long>(line.words[1], 0, 100'000'000) : 1;
     }},
    {Word::kKey,
     [](ScriptRunner& self, const Line& line) { self.targets_.lifecycle.game().HandleKey(ParseInt16(line.words[1])); }},
    {Word::kSpawn, [](ScriptRunner& self, const Line&) { self.targets_.lifecycle.game().SpawnPair(); }},
    {Word::kFind, [](ScriptRunner& self,
                     const Line&) { self.targets_.stage.Counted(self.targets_.lifecycle.game().FindMatches()); }},
    {Word::kSettle,
     [](ScriptRunner& self, const Line& line) {
       self.targets_.stage.Settled(self.targets_.lifecycle.game().SettleBoard(ParseInt16(line.words[1], 0, 3)));
     }},
    {Word::kResolve, [](ScriptRunner& self, const Line&) { self.targets_.lifecycle.game().ResolveBoard(); }},
    {Word::kRotate, [](ScriptRunner& self, const Line&) { self.targets_.lifecycle.game().RotateGravity(); }},
    {Word::kDump, [](ScriptRunner& self, const Line&) { self.targets_.stage.Dump(); }},
};

void ScriptRunner::Execute(const std::string& text) {
  const auto words = Words(text);
  if (const WordEntry* entry = FindWord(words[0])) {
    for (const Command& command : kCommands) {
      if (command.word != entry->word) continue;
      CheckShape(*entry, words.size() - 1);
      command.run(*this, Line{text, words});
      return;
    }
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
  const auto variable = FindVariable(name);
  if (!variable) throw Malformed{"unknown variable " + Quote(name)};
  const auto flag = [&value] { return ParseInt16(value, kTrue, kFalse); };
  const auto int32 = [&value] {
    return ParseInteger<std::int32_t>(value, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max());
  };
  switch (*variable) {
    case Variable::kGravity: state.Gravity = ParseInt16(value, 0, 3); break;
    case Variable::kLevel: state.Level = ParseInt16(value); break;
    case Variable::kGaugeGain: state.GaugeGain = ParseInt16(value); break;
    case Variable::kGravityGauge: state.GravityGauge = ParseInt16(value); break;
    case Variable::kDangerCount: state.DangerCount = ParseInt16(value); break;
    case Variable::kSavedInterval: state.SavedInterval = ParseInt16(value); break;
    case Variable::kPoints: state.Points = int32(); break;
    case Variable::kHighPoint: state.HighPoint = int32(); break;
    case Variable::kKeyReady: state.KeyReady = flag(); break;
    case Variable::kLanded: state.Landed = flag(); break;
    case Variable::kFirstSpawn: state.FirstSpawn = flag(); break;
    case Variable::kInterval:
      targets_.stage.SetIntervalQuietly(ParseInteger<std::int32_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
      break;
  }
}

}  // namespace kvz::script
