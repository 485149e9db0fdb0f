// Plays a script of the driver's language through the real rules and lifecycle, one command at a time.
// The driver prints what happens; the window shows it.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game_state.h"
#include "lifecycle.h"
#include "ports.h"
#include "script_words.h"

namespace kvz::script {

constexpr int kExitMalformedLine = 2;
constexpr int kExitEmptyRandomQueue = 3;
// A longer line is refused before it is held, so no file can make the reader's memory grow without end.
constexpr std::size_t kLongestLine = 64 * 1024;

// Thrown by a host's random queue when it runs dry: the script did not supply a draw the rules asked for.
class EmptyRandomQueue : public std::runtime_error {
 public:
  EmptyRandomQueue() : std::runtime_error("a draw from an empty random queue") {}
};

// A line that cannot be understood or played: where, what, and the exit status the driver gives it.
class ScriptFault : public std::runtime_error {
 public:
  ScriptFault(int line, const std::string& message, int status)
      : std::runtime_error(message), line_(line), status_(status) {}
  int line() const { return line_; }
  int status() const { return status_; }

 private:
  int line_;
  int status_;
};

// What a script needs from whoever plays it, beyond the rules and the lifecycle.
class Stage {
 public:
  virtual ~Stage() = default;
  // Whether a click on the button label would be delivered now.
  virtual bool Enabled(Button control) const = 0;
  // The tick interval; 0 while no game runs, so a "tick" then does nothing.
  virtual std::int32_t Interval() const = 0;
  // The script's own "set Interval", which is no call of the game.
  virtual void SetIntervalQuietly(std::int32_t milliseconds) = 0;
  // A "random" value, queued for the rules' next draw.
  virtual void AppendDraw(double value) = 0;
  // What the next "Sure?" and the next name entry answer, once each.
  virtual void SetNextConfirm(bool yes) = 0;
  virtual void SetNextAnswer(std::string answer) = 0;
  // The window was closed after the lifecycle's close steps.
  virtual void Closed() = 0;
  // True once the program has ended (the window closed, or EXIT answered Yes): nothing more is read.
  virtual bool Ended() const = 0;
  // The results of the steps a script can call alone, and "dump"; only the driver prints them.
  virtual void Counted(std::int16_t) {}
  virtual void Settled(bool) {}
  virtual void Dump() {}
};

// Everything a script plays on, owned by the caller.
struct ScriptTargets {
  GameState& state;
  Lifecycle& lifecycle;
  Stage& stage;
};

class ScriptRunner {
 public:
  ScriptRunner(std::istream& script, const ScriptTargets& targets) : script_(script), targets_(targets) {}

  enum class Step { kCommand, kTick, kEnd };
  // How many blank or comment lines one call passes over at most.
  static constexpr int kMostSkippedLines = 1024;
  // Plays the next command, or the next tick of a "tick N" one at a time. kTick when the rules ticked,
  // kEnd at the end of the script or of the program; kCommand also after kMostSkippedLines blank or
  // comment lines in a row, so that every call is a bounded amount of work. Throws ScriptFault.
  Step Next();

  int line_number() const { return line_number_; }

 private:
  // One script line: its text and its words, the command first.
  struct Line {
    const std::string& text;
    const std::vector<std::string_view>& words;
  };
  // What a command of the script does, once its words have the shape the table of words gives it.
  struct Command {
    Word word;
    void (*run)(ScriptRunner& self, const Line& line);
  };
  static const Command kCommands[];

  bool ReadLine(std::string& line);
  void Execute(const std::string& text);
  void ReadGrid(bool kinds);
  void SetVariable(std::string_view name, std::string_view value);

  std::istream& script_;
  ScriptTargets targets_;
  int line_number_ = 0;
  long pending_ticks_ = 0;
};

// Runs a whole script; the first fault, if any, is thrown.
void RunToEnd(ScriptRunner& runner);

}  // namespace kvz::script
