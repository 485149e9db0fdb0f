// Turns a key event of the toolkit into the game's key code (the arrows and the keypad's arrow digits).
#pragma once

#include <cstdint>

namespace kvz {

// `qt_key` is QKeyEvent::key(), `keypad` whether the event carries Qt::KeypadModifier.
// Returns keys::kLeft..kDown for the arrows (and the keypad arrows with NumLock off), keys::kPad2..kPad8
// for the keypad digits with NumLock on, and keys::kNone for every key the game does not use.
std::int16_t GameKeyCode(int qt_key, bool keypad);

}  // namespace kvz
