// A demonstration: a script of the driver's language played on a little game of its own, for the How to
// play pages. It has its own state, plays silently unless given a sound, answers its boxes from the script
// and reads and writes no high score, so the player's game and record are never touched.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "game_state.h"
#include "lifecycle.h"
#include "null_ports.h"
#include "ports.h"
#include "score_file.h"
#include "script_runner.h"
#include "scripted_host.h"

namespace kvz::script {

class Demonstration final : public ScriptedHost {
 public:
  // The field starts empty, drawn on `display`; the script sets up its board and plays from there.
  Demonstration(Display& display, Panel& panel, Sound& sound, std::string script);

  enum class Step {
    kCommand,  // a command ran
    kTick,     // the rules ticked
    kShown,    // the script showed its board ("dump"): a moment for the viewer to look
    kEnd,      // the script is over
  };
  // Plays the next command or tick. Throws ScriptFault.
  Step Next();

  const GameState& state() const { return state_; }

  // Stage
  void Dump() override;

 private:
  GameState state_;
  NullMusic music_;
  NullScoreFile scores_;
  Lifecycle lifecycle_;
  std::istringstream script_;
  ScriptRunner runner_;
  bool shown_ = false;
};

}  // namespace kvz::script
