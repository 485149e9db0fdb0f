// Integer helpers of the rules: saturating stores into the game's fixed widths and ties-to-even halving.
#pragma once

#include <cstdint>
#include <limits>

namespace kvz::arith {

// Overflow is left open by the game's arithmetic; wrapping a signed value would be undefined behaviour,
// so every store into a 16- or 32-bit field clamps at that width's limits instead.
constexpr std::int16_t SaturateInt16(std::int64_t value) {
  if (value > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  if (value < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(value);
}

constexpr std::int32_t SaturateInt32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Rounds twice / 2 to the nearest whole number, a tie (odd `twice`) going to the even neighbour.
// Working on the doubled value keeps halves exact without depending on the floating-point rounding mode.
constexpr std::int64_t HalfToEven(std::int64_t twice) {
  const std::int64_t floor_half = (twice >= 0) ? twice / 2 : -((-twice + 1) / 2);
  if (twice % 2 == 0) return floor_half;
  return (floor_half % 2 == 0) ? floor_half : floor_half + 1;
}

}  // namespace kvz::arith
