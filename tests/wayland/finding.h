// How the Wayland checks report: one line per finding, and the first failure ends the check.
#pragma once

#include <cstdio>

namespace kvz::test {

inline int Fail(const char* what) {
  std::printf("FAILED: %s\n", what);
  return 1;
}

}  // namespace kvz::test
