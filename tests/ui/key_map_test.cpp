// The key table: what each toolkit key event becomes for the game.
#include <gtest/gtest.h>

#include <Qt>

#include "key_map.h"

namespace kvz {
namespace {

struct KeyCase {
  const char* what;
  int key;
  bool keypad;
  std::int16_t code;
};

TEST(KeyMap, TurnsEachToolkitKeyIntoTheGamesCode) {
  const KeyCase cases[] = {
      {"left arrow", Qt::Key_Left, false, 37},
      {"up arrow", Qt::Key_Up, false, 38},
      {"right arrow", Qt::Key_Right, false, 39},
      {"down arrow", Qt::Key_Down, false, 40},
      {"keypad 4, NumLock off", Qt::Key_Left, true, 37},
      {"keypad 8, NumLock off", Qt::Key_Up, true, 38},
      {"keypad 6, NumLock off", Qt::Key_Right, true, 39},
      {"keypad 2, NumLock off", Qt::Key_Down, true, 40},
      {"keypad 2, NumLock on", Qt::Key_2, true, 98},
      {"keypad 4, NumLock on", Qt::Key_4, true, 100},
      {"keypad 6, NumLock on", Qt::Key_6, true, 102},
      {"keypad 8, NumLock on", Qt::Key_8, true, 104},
      {"digit 2 of the main row", Qt::Key_2, false, 0},
      {"digit 8 of the main row", Qt::Key_8, false, 0},
      {"keypad 5", Qt::Key_5, true, 0},
      {"keypad 0", Qt::Key_0, true, 0},
      {"space", Qt::Key_Space, false, 0},
      {"enter", Qt::Key_Return, false, 0},
      {"letter A", Qt::Key_A, false, 0},
      {"page down", Qt::Key_PageDown, true, 0},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(GameKeyCode(c.key, c.keypad), c.code) << c.what;
}

}  // namespace
}  // namespace kvz
