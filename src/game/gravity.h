// The four gravities: step, floor line, spawn cells. Every rule that walks along gravity reads this table.
#pragma once

#include <array>
#include <cstdint>

namespace kvz {

struct GravityRule {
  std::int16_t dx;
  std::int16_t dy;
  std::int16_t floor;  // the floor line: a row for vertical gravity, a column for horizontal
  bool vertical;       // gravity 0 and 2
  std::int16_t spawn0_x, spawn0_y;
  std::int16_t spawn1_x, spawn1_y;
};

// Indexed by Gravity: 0 down, 1 left, 2 up, 3 right. The arrow shown is imgG(Gravity).
constexpr std::array<GravityRule, 4> kGravity{{
    {0, +1, 14, true, 7, 0, 8, 0},
    {-1, 0, 1, false, 15, 7, 15, 8},
    {0, -1, 1, true, 7, 15, 8, 15},
    {+1, 0, 14, false, 0, 7, 0, 8},
}};

}  // namespace kvz
