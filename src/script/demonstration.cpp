// A demonstration plays on the real rules and lifecycle; only its surroundings are stand-ins.
#include "demonstration.h"

#include <utility>

namespace kvz::script {

Demonstration::Demonstration(Display& display, Panel& panel, Sound& sound, std::string script)
    : panel_(panel, start_enabled_),
      lifecycle_(state_, Ports{display, panel_, timer_, *this, *this, sound, music_, random_}, *this, std::string()),
      script_(std::move(script)),
      runner_(script_, {state_, lifecycle_, *this}) {
  lifecycle_.game().ClearBoard();
}

void Demonstration::ButtonWatch::SetEnabled(Button control, bool enabled) {
  if (control == Button::lblStart) start_enabled_ = enabled;
  panel_.SetEnabled(control, enabled);
}

bool Demonstration::Enabled(Button control) const {
  switch (control) {
    case Button::lblStart:
    case Button::lblExit: return start_enabled_;
    case Button::lblPause: return !start_enabled_;
  }
  return false;
}

Demonstration::Step Demonstration::Next() {
  shown_ = false;
  switch (runner_.Next()) {
    case ScriptRunner::Step::kTick: return Step::kTick;
    case ScriptRunner::Step::kEnd: return Step::kEnd;
    case ScriptRunner::Step::kCommand: break;
  }
  return shown_ ? Step::kShown : Step::kCommand;
}

void Demonstration::Dump() {
  // A board the script laid out is shown as the game would show it: every cell that differs, and the
  // preview pair.
  Game& game = lifecycle_.game();
  game.RedrawBoard();
  game.DrawNextPair();
  shown_ = true;
}

}  // namespace kvz::script
