// The key table: the arrow keys keep their codes whichever NumLock says; only the keypad digits change.
#include "key_map.h"

#include <Qt>

#include "key_codes.h"

namespace kvz {

std::int16_t GameKeyCode(int qt_key, bool keypad) {
  switch (qt_key) {
    case Qt::Key_Left: return keys::kLeft;
    case Qt::Key_Up: return keys::kUp;
    case Qt::Key_Right: return keys::kRight;
    case Qt::Key_Down: return keys::kDown;
    default: break;
  }
  // The digits of the main row are not game keys: only the keypad's arrow digits are.
  if (!keypad) return keys::kNone;
  switch (qt_key) {
    case Qt::Key_2: return keys::kPad2;
    case Qt::Key_4: return keys::kPad4;
    case Qt::Key_6: return keys::kPad6;
    case Qt::Key_8: return keys::kPad8;
    default: return keys::kNone;
  }
}

}  // namespace kvz
