// The stand-ins a script steers: the random generator fed from "random" lines, the answers of the boxes.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>

#include "ports.h"

namespace kvz::script {

// Thrown by the random queue when it runs dry: the script did not supply a draw the rules asked for.
class EmptyRandomQueue : public std::runtime_error {
 public:
  EmptyRandomQueue() : std::runtime_error("a draw from an empty random queue") {}
};

// Hands out the script's values in order; a reseed takes none.
class QueuedRandom final : public Random {
 public:
  void Reseed() override {}
  double Draw() override;
  void Append(double value) { queue_.push_back(value); }

 private:
  std::deque<double> queue_;
};

// What the script has said the next boxes answer, each answer used once; then No and empty again.
class ScriptAnswers {
 public:
  void SetNextConfirm(bool yes) { confirm_ = yes; }
  void SetNextAnswer(std::string answer) { answer_ = std::move(answer); }
  bool TakeConfirm();
  std::string TakeAnswer();

 private:
  bool confirm_ = false;
  std::string answer_;
};

}  // namespace kvz::script
