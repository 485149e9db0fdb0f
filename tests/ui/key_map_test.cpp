// The key table: what each toolkit key event becomes for the game.
#include <gtest/gtest.h>

#include <Qt>

#include "key_codes.h"
#include "key_map.h"

namespace kvz {
namespace {

// One row of the key table: a toolkit key code, whether the event came from the keypad, and the
// code GameKeyCode must return for that pair; `what` only names the row in a failure message.
struct KeyCase {
  const char* what;
  int key;
  bool keypad;
  std::int16_t code;
};

TEST(KeyMap, TurnsEachToolkitKeyIntoTheGamesCode) {
  // The keypad flag works both ways here: keypad 2, 4, 6 and 8 give their own codes, but the same
  // digits from the main row give kNone. With NumLock off the keypad sends arrow keys, and these
  // map exactly like the arrows themselves. Keypad 5, keypad 0 and a keypad page down give kNone.
  const KeyCase cases[] = {
      {"left arrow", Qt::Key_Left, false, keys::kLeft},
      {"up arrow", Qt::Key_Up, false, keys::kUp},
      {"right arrow", Qt::Key_Right, false, keys::kRight},
      {"down arrow", Qt::Key_Down, false, keys::kDown},
      {"keypad 4, NumLock off", Qt::Key_Left, true, keys::kLeft},
      {"keypad 8, NumLock off", Qt::Key_Up, true, keys::kUp},
      {"keypad 6, NumLock off", Qt::Key_Right, true, keys::kRight},
      {"keypad 2, NumLock off", Qt::Key_Down, true, keys::kDown},
      {"keypad 2, NumLock on", Qt::Key_2, true, keys::kPad2},
      {"keypad 4, NumLock on", Qt::Key_4, true, keys::kPad4},
      {"keypad 6, NumLock on", Qt::Key_6, true, keys::kPad6},
      {"keypad 8, NumLock on", Qt::Key_8, true, keys::kPad8},
      {"digit 2 of the main row", Qt::Key_2, false, keys::kNone},
      {"digit 8 of the main row", Qt::Key_8, false, keys::kNone},
      {"keypad 5", Qt::Key_5, true, keys::kNone},
      {"keypad 0", Qt::Key_0, true, keys::kNone},
      {"space", Qt::Key_Space, false, keys::kNone},
      {"enter", Qt::Key_Return, false, keys::kNone},
      {"letter A", Qt::Key_A, false, keys::kNone},
      {"page down", Qt::Key_PageDown, true, keys::kNone},
  };
  // EXPECT_EQ lets the loop go on past a failing row, and the streamed name tells which row
  // failed.
  for (const KeyCase& c : cases) EXPECT_EQ(GameKeyCode(c.key, c.keypad), c.code) << c.what;
}

}  // namespace
}  // namespace kvz
