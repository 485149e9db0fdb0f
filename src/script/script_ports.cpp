// The script's random queue and box answers.
#include "script_ports.h"

#include <utility>

namespace kvz::script {

double QueuedRandom::Draw() {
  if (queue_.empty()) throw EmptyRandomQueue();
  const double value = queue_.front();
  queue_.pop_front();
  return value;
}

bool ScriptAnswers::TakeConfirm() { return std::exchange(confirm_, false); }

std::string ScriptAnswers::TakeAnswer() { return std::exchange(answer_, std::string()); }

}  // namespace kvz::script
