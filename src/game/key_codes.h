// The game's key codes: the Windows virtual-key codes of the four arrow keys and of the keypad's arrow
// digits with NumLock on. Any other code reaches the game too and does nothing.
#pragma once

#include <array>
#include <cstdint>

namespace kvz::keys {

inline constexpr std::int16_t kNone = 0;  // a key the game does not use
inline constexpr std::int16_t kLeft = 37;
inline constexpr std::int16_t kUp = 38;
inline constexpr std::int16_t kRight = 39;
inline constexpr std::int16_t kDown = 40;
inline constexpr std::int16_t kPad2 = 98;
inline constexpr std::int16_t kPad4 = 100;
inline constexpr std::int16_t kPad6 = 102;
inline constexpr std::int16_t kPad8 = 104;

// The arrows in screen order (left, up, right, down), and every code the game acts on.
inline constexpr std::array<std::int16_t, 4> kArrows{kLeft, kUp, kRight, kDown};
inline constexpr std::array<std::int16_t, 8> kAll{kLeft, kUp, kRight, kDown, kPad2, kPad4, kPad6, kPad8};

}  // namespace kvz::keys
