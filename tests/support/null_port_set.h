// Every port doing nothing, kept together, for the tests and benchmarks that run the rules where nothing is
// shown or heard. One that watches a port builds its Ports from the others and its own.
#pragma once

#include "null_ports.h"
#include "ports.h"

namespace kvz::testing {

struct NullPortSet {
  // The rules' ports on these, drawing from `random`.
  Ports With(Random& random) { return Ports{display, panel, timer, window, boxes, sound, music, random}; }

  NullDisplay display;
  NullPanel panel;
  NullTimer timer;
  NullWindow window;
  NullBoxes boxes;
  NullSound sound;
  NullMusic music;
};

}  // namespace kvz::testing
