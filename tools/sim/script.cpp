// The script interpreter of the headless driver.
#include "script.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_state.h"
#include "ini_score_file.h"
#include "lifecycle.h"
#include "recording_ports.h"

namespace kvz::sim {

namespace {

// A line the driver cannot understand; carries the message for standard error.
struct Malformed {
  std::string message;
};

// A script line holds at most this many bytes (its CR included, its LF not); a longer one is refused
// before more of it is read.
constexpr std::size_t kMaxLineBytes = 64 * 1024;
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
  const auto [end, error] =
      std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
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

char KindCharacter(std::int16_t kind) { return kind == 0 ? '.' : static_cast<char>('0' + kind); }

class Interpreter {
 public:
  Interpreter(std::istream& script, std::ostream& out, const std::string& program_dir)
      : script_(script),
        out_(out),
        ports_(out),
        file_(program_dir + "/KvZ.INI"),
        scores_(ports_, file_),
        lifecycle_(state_, Ports{ports_, ports_, ports_, ports_, ports_, ports_, ports_, ports_}, scores_,
                   program_dir, &ports_) {}

  // Runs to the end of the script or of the program; throws Malformed or EmptyRandomQueue.
  void Run() {
    std::string line;
    while (!ports_.ended() && ReadLine(line)) {
      if (line.empty() || line[0] == '#' || line.find_first_not_of(' ') == std::string::npos) continue;
      Execute(line);
    }
  }

  int line_number() const { return line_number_; }

 private:
  // Reads up to the next LF without holding more than one line's limit, however long the line is.
  bool ReadLine(std::string& line) {
    line.clear();
    std::streambuf& in = *script_.rdbuf();
    bool any = false;
    for (;;) {
      const auto c = in.sbumpc();
      if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())) break;
      if (!any) ++line_number_;
      any = true;
      if (std::char_traits<char>::to_char_type(c) == '\n') break;
      if (line.size() == kMaxLineBytes) {
        throw Malformed{"the line is longer than " + std::to_string(kMaxLineBytes) + " bytes"};
      }
      line.push_back(std::char_traits<char>::to_char_type(c));
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  static void ExpectWords(const std::vector<std::string_view>& words, std::size_t count) {
    if (words.size() != count) {
      throw Malformed{Quote(words[0]) + " takes " + std::to_string(count - 1) + " argument(s)"};
    }
  }

  // One script line: its text and its words, the command first.
  struct Line {
    const std::string& text;
    const std::vector<std::string_view>& words;
  };

  // A command of the script. `arguments` is how many words follow the command; kAnyArguments leaves the
  // count to the command itself.
  struct Command {
    std::string_view name;
    std::size_t arguments;
    void (*run)(Interpreter& self, const Line& line);
  };
  static constexpr std::size_t kAnyArguments = static_cast<std::size_t>(-1);

  static const Command kCommands[];

  void Execute(const std::string& text);

  void ReadGrid(bool kinds) {
    const std::string_view highest = kinds ? "7" : "9";
    for (std::size_t row = 0; row < kBoardSize; ++row) {
      std::string line;
      if (!ReadLine(line)) throw Malformed{"the grid ends after " + std::to_string(row) + " of 16 lines"};
      if (line.size() != kBoardSize) throw Malformed{"a grid line must hold exactly 16 characters"};
      for (std::size_t column = 0; column < kBoardSize; ++column) {
        const char c = line[column];
        if (c != '.' && (c < '0' || c > highest[0])) {
          const std::string quoted = Quote(std::string_view(&c, 1));
          throw Malformed{"unexpected character '" + quoted.substr(1, quoted.size() - 2) + "' in a grid line"};
        }
        const auto value = static_cast<std::int16_t>(c == '.' ? 0 : c - '0');
        Block& cell = state_.Board[row][column];
        (kinds ? cell.Kind : cell.Lock) = value;
      }
    }
  }

  void SetVariable(std::string_view name, std::string_view value) {
    const auto flag = [&value] { return ParseInt16(value, kTrue, kFalse); };
    if (name == "Gravity") {
      state_.Gravity = ParseInt16(value, 0, 3);
    } else if (name == "Level") {
      state_.Level = ParseInt16(value);
    } else if (name == "GaugeGain") {
      state_.GaugeGain = ParseInt16(value);
    } else if (name == "GravityGauge") {
      state_.GravityGauge = ParseInt16(value);
    } else if (name == "DangerCount") {
      state_.DangerCount = ParseInt16(value);
    } else if (name == "SavedInterval") {
      state_.SavedInterval = ParseInt16(value);
    } else if (name == "Points" || name == "HighPoint") {
      const auto number = ParseInteger<std::int32_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max());
      (name == "Points" ? state_.Points : state_.HighPoint) = number;
    } else if (name == "KeyReady") {
      state_.KeyReady = flag();
    } else if (name == "Landed") {
      state_.Landed = flag();
    } else if (name == "FirstSpawn") {
      state_.FirstSpawn = flag();
    } else if (name == "Interval") {
      ports_.SetIntervalQuietly(ParseInteger<std::int32_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
    } else {
      throw Malformed{"unknown variable " + Quote(name)};
    }
  }

  void DumpGrid(const char* title, char (*cell)(const Block&)) {
    out_ << title << '\n';
    for (const auto& row : state_.Board) {
      std::string text;
      for (const Block& block : row) text.push_back(cell(block));
      out_ << text << '\n';
    }
  }

  void Dump() {
    const GameState& s = state_;
    out_ << "state Gravity=" << s.Gravity << " Level=" << s.Level << " GaugeGain=" << s.GaugeGain
         << " GravityGauge=" << s.GravityGauge << " DangerCount=" << s.DangerCount << " Points=" << s.Points
         << " HighPoint=" << s.HighPoint << " HighName=\"" << s.HighName << "\" KeyReady=" << s.KeyReady
         << " Landed=" << s.Landed << " FirstSpawn=" << s.FirstSpawn << " SavedInterval=" << s.SavedInterval
         << " Interval=" << ports_.Interval() << '\n';
    out_ << "pair " << s.CurPair[0].X << ' ' << s.CurPair[0].Y << ' ' << s.CurPair[0].Kind << ' '
         << s.CurPair[1].X << ' ' << s.CurPair[1].Y << ' ' << s.CurPair[1].Kind << '\n';
    out_ << "nextpair " << s.NextPair[0].Kind << ' ' << s.NextPair[1].Kind << '\n';
    DumpGrid("kinds", [](const Block& b) { return KindCharacter(b.Kind); });
    // A lock above 9 cannot arise in play; it shows as its last digit.
    DumpGrid("locks", [](const Block& b) { return b.Lock == 0 ? '.' : static_cast<char>('0' + (b.Lock % 10 + 10) % 10); });
    DumpGrid("marks", [](const Block& b) { return b.Mark == -1 ? 'x' : '.'; });
  }

  std::istream& script_;
  std::ostream& out_;
  int line_number_ = 0;
  GameState state_;
  RecordingPorts ports_;
  IniScoreFile file_;
  RecordingScoreFile scores_;
  Lifecycle lifecycle_;
};

const Interpreter::Command Interpreter::kCommands[] = {
    {"kinds", 0, [](Interpreter& self, const Line&) { self.ReadGrid(true); }},
    {"locks", 0, [](Interpreter& self, const Line&) { self.ReadGrid(false); }},
    {"set", 2, [](Interpreter& self, const Line& line) { self.SetVariable(line.words[1], line.words[2]); }},
    {"highname", kAnyArguments,
     [](Interpreter& self, const Line& line) { self.state_.HighName = QuotedText(line.text); }},
    {"pair", 6, [](Interpreter& self, const Line& line) {
       for (std::size_t i = 0; i < 2; ++i) {
         Block& block = self.state_.CurPair[i];
         block.X = ParseInt16(line.words[1 + 3 * i], 0, kBoardSize - 1);
         block.Y = ParseInt16(line.words[2 + 3 * i], 0, kBoardSize - 1);
         block.Kind = ParseInt16(line.words[3 + 3 * i], 0, 7);
       }
     }},
    {"nextpair", 2, [](Interpreter& self, const Line& line) {
       self.state_.NextPair[0].Kind = ParseInt16(line.words[1], 0, 7);
       self.state_.NextPair[1].Kind = ParseInt16(line.words[2], 0, 7);
     }},
    {"random", kAnyArguments, [](Interpreter& self, const Line& line) {
       if (line.words.size() < 2) throw Malformed{"\"random\" needs at least one value"};
       for (std::size_t i = 1; i < line.words.size(); ++i) self.ports_.AppendDraw(ParseRandom(line.words[i]));
     }},
    {"answer", kAnyArguments,
     [](Interpreter& self, const Line& line) { self.ports_.SetNextAnswer(QuotedText(line.text)); }},
    {"confirm", 1, [](Interpreter& self, const Line& line) {
       if (line.words[1] != "yes" && line.words[1] != "no") throw Malformed{"\"confirm\" takes yes or no"};
       self.ports_.SetNextConfirm(line.words[1] == "yes");
     }},
    {"load", 0, [](Interpreter& self, const Line&) { self.lifecycle_.Load(); }},
    // A click on a disabled label is never delivered.
    {"start", 0, [](Interpreter& self, const Line&) {
       if (self.ports_.Enabled(Button::lblStart)) self.lifecycle_.ClickStart();
     }},
    {"pause", 0, [](Interpreter& self, const Line&) {
       if (self.ports_.Enabled(Button::lblPause)) self.lifecycle_.ClickPause();
     }},
    {"exit", 0, [](Interpreter& self, const Line&) {
       if (self.ports_.Enabled(Button::lblExit)) self.lifecycle_.ClickExit();
     }},
    {"close", 0, [](Interpreter& self, const Line&) {
       self.lifecycle_.Close();
       self.ports_.Quit();  // the window is gone: the program ends
     }},
    {"tick", kAnyArguments, [](Interpreter& self, const Line& line) {
       if (line.words.size() > 2) throw Malformed{"\"tick\" takes at most one argument"};
       const int count = line.words.size() == 2 ? ParseInteger<int>(line.words[1], 0, 100'000'000) : 1;
       for (int i = 0; i < count; ++i) {
         // The window's timer delivers nothing while the interval is 0.
         if (self.ports_.Interval() != 0) self.lifecycle_.game().GameTick();
       }
     }},
    {"key", 1,
     [](Interpreter& self, const Line& line) { self.lifecycle_.game().HandleKey(ParseInt16(line.words[1])); }},
    {"spawn", 0, [](Interpreter& self, const Line&) { self.lifecycle_.game().SpawnPair(); }},
    {"find", 0, [](Interpreter& self, const Line&) {
       self.out_ << "count " << self.lifecycle_.game().FindMatches() << '\n';
     }},
    {"settle", 1, [](Interpreter& self, const Line& line) {
       const bool moved = self.lifecycle_.game().SettleBoard(ParseInt16(line.words[1], 0, 3));
       self.out_ << "moved " << (moved ? -1 : 0) << '\n';
     }},
    {"resolve", 0, [](Interpreter& self, const Line&) { self.lifecycle_.game().ResolveBoard(); }},
    {"rotate", 0, [](Interpreter& self, const Line&) { self.lifecycle_.game().RotateGravity(); }},
    {"dump", 0, [](Interpreter& self, const Line&) { self.Dump(); }},
};

void Interpreter::Execute(const std::string& text) {
  const auto words = Words(text);
  for (const Command& command : kCommands) {
    if (command.name != words[0]) continue;
    if (command.arguments != kAnyArguments) ExpectWords(words, command.arguments + 1);
    command.run(*this, Line{text, words});
    return;
  }
  throw Malformed{"unknown command " + Quote(words[0])};
}

}  // namespace

int RunScript(std::istream& script, std::ostream& out, std::ostream& err, const std::string& program_dir) {
  Interpreter interpreter(script, out, program_dir);
  try {
    interpreter.Run();
  } catch (const Malformed& malformed) {
    out.flush();
    err << "kavolenz-sim: line " << interpreter.line_number() << ": " << malformed.message << '\n';
    return kExitMalformedLine;
  } catch (const EmptyRandomQueue& empty) {
    out.flush();
    err << "kavolenz-sim: line " << interpreter.line_number() << ": " << empty.what() << '\n';
    return kExitEmptyRandomQueue;
  }
  out.flush();
  return 0;
}

}  // namespace kvz::sim
