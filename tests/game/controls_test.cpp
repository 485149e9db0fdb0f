// The keys under each gravity: moves across it, the swap against it, the drop along it, and refusals.
#include <array>
#include <tuple>

#include "game_fixture.h"
#include "key_codes.h"

namespace kvz::test {
namespace {

// The six outcomes a key can have on the falling pair.
enum class Action { MoveLeft, MoveRight, MoveUp, MoveDown, Swap, Drop };

// arrow is the column of kTable that the key looks up.
struct Key {
  const char* name;
  std::int16_t code;
  int arrow;  // 0 left, 1 up, 2 right, 3 down
};
void PrintTo(const Key& c, std::ostream* out) { *out << c.name; }

// Each arrow has two codes, the arrow key and a keypad digit, and the two must act alike.
constexpr std::array<Key, 8> kKeys{{{"Left", keys::kLeft, 0},
                                    {"Keypad4", keys::kPad4, 0},
                                    {"Up", keys::kUp, 1},
                                    {"Keypad8", keys::kPad8, 1},
                                    {"Right", keys::kRight, 2},
                                    {"Keypad6", keys::kPad6, 2},
                                    {"Down", keys::kDown, 3},
                                    {"Keypad2", keys::kPad2, 3}}};

// Rows: gravity down, left, up, right; columns: the Left, Up, Right and Down arrows.
constexpr Action kTable[4][4] = {
    {Action::MoveLeft, Action::Swap, Action::MoveRight, Action::Drop},
    {Action::Drop, Action::MoveUp, Action::Swap, Action::MoveDown},
    {Action::MoveLeft, Action::Drop, Action::MoveRight, Action::Swap},
    {Action::Swap, Action::MoveUp, Action::Drop, Action::MoveDown},
};

// Gravities 0 to 3 combined with the eight keys give 32 cases.
class KeyTableTest : public GameTest, public ::testing::WithParamInterface<std::tuple<std::int16_t, Key>> {};

TEST_P(KeyTableTest, KeyActsInItsScreenDirectionUnderEveryGravity) {
  const auto& [gravity, key] = GetParam();
  Load(EmptyRows());
  state.Gravity = gravity;
  // The start is given to CellAt in gravity-relative terms, so each gravity begins from the
  // matching place. A drop is expected to end at CellAt with 14 in place of 5.
  const Xy start0 = CellAt(gravity, 5, 7);
  const Xy start1 = CellAt(gravity, 5, 8);
  PlaceFallingPair(start0, 2, start1, 3);
  const Grid before = state.Board;

  game.HandleKey(key.code);

  // For example, gravity 1 with the Left arrow (column 0) must drop, and gravity 0 with Up must
  // swap.
  const Action action = kTable[gravity][key.arrow];
  const Xy now0{state.CurPair[0].X, state.CurPair[0].Y};
  const Xy now1{state.CurPair[1].X, state.CurPair[1].Y};
  switch (action) {
    case Action::MoveLeft:
    case Action::MoveRight:
    case Action::MoveUp:
    case Action::MoveDown: {
      // Screen y grows downward, so MoveUp is an offset of -1 on y.
      const int ox = action == Action::MoveLeft ? -1 : action == Action::MoveRight ? 1 : 0;
      const int oy = action == Action::MoveUp ? -1 : action == Action::MoveDown ? 1 : 0;
      EXPECT_EQ(now0, (Xy{start0.x + ox, start0.y + oy}));
      EXPECT_EQ(now1, (Xy{start1.x + ox, start1.y + oy}));
      // A move changes only CurPair: the board, the log and KeyReady stay as they were, so further
      // keys before the tick are still taken.
      EXPECT_EQ(KindRows(state.Board), EmptyRows()) << "the board is written again only by the next step";
      EXPECT_TRUE(ports.log.empty()) << "a move is not shown until the next tick";
      EXPECT_EQ(state.KeyReady, kTrue);
      break;
    }
    // A swap trades the kinds 2 and 3 inside CurPair and leaves both positions unchanged.
    case Action::Swap:
      EXPECT_EQ(now0, start0);
      EXPECT_EQ(now1, start1);
      EXPECT_EQ(state.CurPair[0].Kind, 3);
      EXPECT_EQ(state.CurPair[1].Kind, 2);
      EXPECT_EQ(state.Board, before) << "the board keeps the old order until the next step";
      EXPECT_TRUE(ports.log.empty());
      break;
    // A drop writes both blocks at their landing cells, clears the start cells, sets Landed and
    // clears KeyReady. "redraw 4" counts two cleared cells and two filled ones, and it is followed
    // by the Touch sound and an empty redraw.
    case Action::Drop:
      EXPECT_EQ(now0, CellAt(gravity, 14, 7));
      EXPECT_EQ(now1, CellAt(gravity, 14, 8));
      EXPECT_EQ(At(now0.x, now0.y).Kind, 2);
      EXPECT_EQ(At(now1.x, now1.y).Kind, 3);
      EXPECT_EQ(At(start0.x, start0.y).Kind, 0);
      EXPECT_EQ(state.Landed, kTrue);
      EXPECT_EQ(state.KeyReady, kFalse);
      EXPECT_EQ(ports.Calls(), (Lines{"redraw 4", "sound Touch", "redraw 0"}));
      break;
  }
}

// Test names read like "Left_Gravity0".
INSTANTIATE_TEST_SUITE_P(AllGravities, KeyTableTest,
                         ::testing::Combine(::testing::Values<std::int16_t>(0, 1, 2, 3), ::testing::ValuesIn(kKeys)),
                         [](const auto& param_info) {
                           return std::string(std::get<1>(param_info.param).name) + "_Gravity" +
                                  std::to_string(std::get<0>(param_info.param));
                         });

TEST_F(GameTest, OtherKeysAndKeysWhileNotReadyDoNothing) {
  Load(EmptyRows());
  PlaceFallingPair({7, 5}, 2, {8, 5}, 3);
  const GameState before = state;
  // None of these codes is among the eight keys, so the board and the pair must stay as they are.
  for (const int code : {0, 13, 32, 36, 41, 65, 97, 99, 101, 103, 105}) {
    game.HandleKey(static_cast<std::int16_t>(code));
  }
  EXPECT_EQ(state.Board, before.Board);
  EXPECT_EQ(state.CurPair, before.CurPair);

  // With KeyReady false, even the eight mapped keys change nothing and log nothing.
  state.KeyReady = kFalse;
  for (const Key& key : kKeys) game.HandleKey(key.code);
  EXPECT_EQ(state.Board, before.Board);
  EXPECT_EQ(state.CurPair, before.CurPair);
  EXPECT_EQ(state.Landed, kFalse);
  EXPECT_TRUE(ports.log.empty());
}

// A move that must be refused under gravity down, with at most one blocking cell of kind 6.
struct RefusalCase {
  const char* name;
  Xy block0;
  Xy block1;
  Xy obstacle;  // column 0 for none
  std::int16_t key;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusedMoveTest : public GameTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refused move leaves the pair where it was and its board cells at 0. The next GameTick still
// moves it down one row and writes kinds 2 and 3 there.
TEST_P(RefusedMoveTest, RefusedMoveKeepsThePlaceAndTheNextStepGoesOnFromIt) {
  const RefusalCase& c = GetParam();
  Load(EmptyRows());
  if (c.obstacle.x != 0) At(c.obstacle.x, c.obstacle.y).Kind = 6;
  PlaceFallingPair(c.block0, 2, c.block1, 3);
  if (c.block0.y == 0) {  // spawn cells are in the wall ring, never on the board
    At(c.block0.x, 0).Kind = 0;
    At(c.block1.x, 0).Kind = 0;
  }

  game.HandleKey(c.key);

  EXPECT_EQ((Xy{state.CurPair[0].X, state.CurPair[0].Y}), c.block0);
  EXPECT_EQ((Xy{state.CurPair[1].X, state.CurPair[1].Y}), c.block1);
  EXPECT_EQ(At(c.block0.x, c.block0.y).Kind, 0) << "the pair's cells stay cleared";

  game.GameTick();
  EXPECT_EQ((Xy{state.CurPair[0].X, state.CurPair[0].Y}), (Xy{c.block0.x, c.block0.y + 1}));
  EXPECT_EQ(At(c.block0.x, c.block0.y + 1).Kind, 2);
  EXPECT_EQ(At(c.block1.x, c.block1.y + 1).Kind, 3);
}

// The move is refused when the target cell is a wall or occupied. It is also refused when the cell
// just below the target is occupied, as in CellBeyondTargetOccupied, where 6,5 is free but 6,6 is
// not. A pair still in row 0 cannot move at all.
INSTANTIATE_TEST_SUITE_P(GravityDown, RefusedMoveTest,
                         ::testing::Values(RefusalCase{"TargetInTheLeftWall", {1, 5}, {2, 5}, {0, 0}, keys::kLeft},
                                           RefusalCase{"TargetInTheRightWall", {13, 5}, {14, 5}, {0, 0}, keys::kRight},
                                           RefusalCase{"TargetOccupied", {7, 5}, {8, 5}, {9, 5}, keys::kRight},
                                           RefusalCase{"CellBeyondTargetOccupied", {7, 5}, {8, 5}, {6, 6}, keys::kLeft},
                                           RefusalCase{"StillOnTheSpawnCells", {7, 0}, {8, 0}, {0, 0}, keys::kLeft}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Left, Left, Right takes block 0 from 7 to 5 and then 6, and block 1 from 8 to 6 and then 7. The
// tick then clears the old cells 7,5 and 8,5 and draws both blocks one row lower: Sand for kind 2,
// Magma for kind 3.
TEST_F(GameTest, MoveIntoThePartnersCellIsShownOnlyByTheNextStep) {
  Load(EmptyRows());
  PlaceFallingPair({7, 5}, 2, {8, 5}, 3);

  game.HandleKey(keys::kLeft);
  game.HandleKey(keys::kLeft);
  game.HandleKey(keys::kRight);  // several moves between ticks each apply in turn
  EXPECT_EQ(state.CurPair[0].X, 6);
  EXPECT_EQ(state.CurPair[1].X, 7);
  EXPECT_TRUE(ports.log.empty());

  game.GameTick();
  EXPECT_EQ(ports.log, (Lines{"width shpD 0", "tile BG_1 7 5", "tile BG_1 8 5", "tile Sand_0 6 6", "tile Magma_0 7 6",
                              "redraw 4"}));
}

// Green at 8,1 stops block 1 in its row 0 spawn cell, while block 0 falls to 7,14. Only one tile
// is logged because the wall ring is never drawn. The next tick's spawn then ends the game after a
// reseed and a zero interval.
TEST_F(GameTest, DropOnTheSpawnCellsLeavesABlockInTheWallAndTheNextSpawnEndsTheGame) {
  Rows rows = EmptyRows();
  rows[1] = "........5.......";
  Load(rows);
  state.NextPair[0].Kind = 2;
  state.NextPair[1].Kind = 3;
  game.SpawnPair();
  ports.log.clear();

  game.HandleKey(keys::kDown);

  EXPECT_EQ(At(7, 14).Kind, 2);
  EXPECT_EQ(At(8, 0).Kind, 3) << "block 1 stays in its wall cell";
  EXPECT_EQ(state.CurPair[1].Y, 0);
  EXPECT_EQ(ports.log, (Lines{"tile Sand_0 7 14", "redraw 1", "sound Touch", "redraw 0"}));
  ports.log.clear();

  game.GameTick();
  EXPECT_EQ(ports.Calls(), (Lines{"width shpD 0", "reseed", "interval 0", "gameover"}));
}

// Each block lands on its own, one cell before the first occupied cell of its column: 7,8 above
// the block at row 9, and 8,11 above the one at row 12. The pair comes apart.
TEST_F(GameTest, DropLandsEachBlockBeforeTheFirstOccupiedCellOfItsLine) {
  Rows rows = EmptyRows();
  rows[9] = ".......4........";
  rows[12] = "........4.......";
  Load(rows);
  PlaceFallingPair({7, 3}, 2, {8, 3}, 3);

  game.HandleKey(keys::kPad2);

  EXPECT_EQ(At(7, 8).Kind, 2);
  EXPECT_EQ(At(8, 11).Kind, 3);
  EXPECT_EQ(At(7, 3).Kind + At(8, 3).Kind, 0);
  EXPECT_EQ((Xy{state.CurPair[0].X, state.CurPair[0].Y}), (Xy{7, 8}));
  EXPECT_EQ((Xy{state.CurPair[1].X, state.CurPair[1].Y}), (Xy{8, 11}));
}

}  // namespace
}  // namespace kvz::test
