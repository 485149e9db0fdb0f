// A demonstration plays on the real rules and lifecycle; only its surroundings are stand-ins.
#include "demonstration.h"

#include <utility>

namespace kvz::script {

Demonstration::Demonstration(Display& display, Panel& panel, Sound& sound, std::string script)
    : ScriptedHost({.panel = &panel}),
      lifecycle_(state_, PortsWith(display, sound, music_), scores_, std::string()),
      script_(std::move(script)),
      runner_(script_, {state_, lifecycle_, *this}) {
  lifecycle_.game().ClearBoard();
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
