// The key table: the arrow keys keep their codes whichever NumLock says; only keypad digits become 98..104.
#include "key_map.h"

#include <Qt>

namespace kvz {

std::int16_t GameKeyCode(int qt_key, bool keypad) {
  switch (qt_key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: break;
  }
  // The digits of the main row are not game keys: only the keypad's arrow digits are.
  if (!keypad) return 0;
  switch (qt_key) {
    case Qt::Key_2: return 98;
    case Qt::Key_4: return 100;
    case Qt::Key_6: return 102;
    case Qt::Key_8: return 104;
    default: return 0;
  }
}

}  // namespace kvz
