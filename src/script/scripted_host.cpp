// The scripted host: the script's answers, with every call passed on to what shows it.
#include "scripted_host.h"

#include <utility>

namespace kvz::script {

// Each surrounding left out binds to its part of nothing_, which is declared before the references
// and so is built before they bind.
ScriptedHost::ScriptedHost(Surroundings shown)
    : panel_(shown.panel != nullptr ? *shown.panel : nothing_.panel),
      timer_(shown.timer != nullptr ? *shown.timer : nothing_.timer),
      window_(shown.window != nullptr ? *shown.window : nothing_.window),
      boxes_(shown.boxes != nullptr ? *shown.boxes : nothing_.boxes) {}

void ScriptedHost::SetEnabled(Button control, bool enabled) {
  // Kept here so Enabled answers from the host whatever the panel does with the call.
  enabled_[static_cast<std::size_t>(control)] = enabled;
  panel_.SetEnabled(control, enabled);
}

void ScriptedHost::SetInterval(std::int32_t milliseconds) {
  interval_ = milliseconds;
  timer_.SetInterval(milliseconds);
}

void ScriptedHost::Quit() {
  ended_ = true;
  window_.Quit();
}

bool ScriptedHost::AskSure() {
  boxes_.AskSure();
  // The box is shown first; the answer then resets to false, so a second question without a new
  // SetNextConfirm gets No.
  return std::exchange(confirm_, false);
}

std::string ScriptedHost::AskName(std::string_view default_text) {
  boxes_.AskName(default_text);
  return std::exchange(answer_, std::string());
}

double ScriptedHost::Draw() {
  // Values leave in the order AppendDraw queued them.
  if (draws_.empty()) throw EmptyRandomQueue();
  const double value = draws_.front();
  draws_.pop_front();
  return value;
}

}  // namespace kvz::script
