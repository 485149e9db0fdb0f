// Turns a key event of the toolkit into the game's key code (the arrows and the keypad's arrow digits).
#pragma once

#include <cstdint>

namespace kvz {

// `qt_key` is QKeyEvent::key(), `keypad` whether the event carries Qt::KeypadModifier.
// Returns 37..40 for the arrows (and the keypad arrows with NumLock off), 98/100/102/104 for
// the keypad digits 2/4/6/8 with NumLock on, and 0 for every key the game does not use.
std::int16_t GameKeyCode(int qt_key, bool keypad);

}  // namespace kvz
