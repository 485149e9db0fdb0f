// The field's drawing and the tile look-ups the window uses.
#include <algorithm>

#include "game_fixture.h"
#include "tiles.h"

namespace kvz::test {
namespace {

// Kinds are all 3, locks all 2 and every mark is set, yet ClearBoard ignores the contents. It
// draws one tile per cell of the 16 by 16 field, row by row: BG_0 on the wall ring (row or column
// 0 or 15) and BG_1 inside. Then it logs "clear" and zeroes both the live and the shown board.
TEST_F(GameTest, ClearBoardDrawsAllCellsRowByRowWallInBrickAndZeroesBothBoards) {
  Rows kinds(16, std::string(16, '3'));
  Rows locks(16, std::string(16, '2'));
  Load(kinds, locks);
  for (auto& line : state.Board)
    for (Block& cell : line) cell.Mark = kTrue;

  game.ClearBoard();

  // 256 tile draws plus the closing "clear" make 257 entries.
  ASSERT_EQ(ports.log.size(), 257U);
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      const bool wall = row == 0 || row == 15 || column == 0 || column == 15;
      // The log entry is row * 16 + column and gives column before row; for example row 1, column
      // 2 is entry 18, "tile BG_1 2 1".
      EXPECT_EQ(ports.log[static_cast<std::size_t>(row * 16 + column)],
                std::string("tile ") + (wall ? "BG_0 " : "BG_1 ") + std::to_string(column) + " " + std::to_string(row));
    }
  }
  EXPECT_EQ(ports.log.back(), "clear");
  EXPECT_EQ(state.Board, Grid{});
  EXPECT_EQ(state.ShownBoard, Grid{});
}

// One cell's kind, lock and mark, and the tile its redraw is expected to use.
struct CellLook {
  const char* name;
  std::int16_t kind;
  std::int16_t lock;
  std::int16_t mark;
  const char* tile;
};
void PrintTo(const CellLook& c, std::ostream* out) { *out << c.name; }

class RedrawTileTest : public GameTest, public ::testing::WithParamInterface<CellLook> {};

TEST_P(RedrawTileTest, ChangedCellGetsTheTileOfItsKindGreyedWhenFrozenOrMarked) {
  const CellLook& c = GetParam();
  Load(EmptyRows());
  Block& cell = At(4, 9);
  cell.Kind = c.kind;
  cell.Lock = c.lock;
  // At takes column then row, while ShownBoard is indexed row first, so both name column 4, row 9.
  cell.Mark = c.mark;
  // A change the screen does not show yet, from a cell last drawn holding something else.
  state.ShownBoard[9][4].Kind = 9;

  game.RedrawBoard();

  // The count after "redraw" is the number of tiles drawn in that pass, here the one changed cell.
  EXPECT_EQ(ports.log, (Lines{std::string("tile ") + c.tile + " 4 9", "redraw 1"}));
  EXPECT_EQ(state.ShownBoard[9][4], cell);
}

// Kind 0 gives BG_1 whatever its lock or mark. For the other kinds, any nonzero lock (1 or 2) or a
// mark of -1 picks the greyed _1 tile, and both together still give _1.
INSTANTIATE_TEST_SUITE_P(
    Looks, RedrawTileTest,
    ::testing::Values(CellLook{"Empty", 0, 0, 0, "BG_1"}, CellLook{"EmptyFrozen", 0, 2, 0, "BG_1"},
                      CellLook{"EmptyMarked", 0, 0, -1, "BG_1"}, CellLook{"World", 1, 0, 0, "World_0"},
                      CellLook{"Sand", 2, 0, 0, "Sand_0"}, CellLook{"MagmaFrozen", 3, 1, 0, "Magma_1"},
                      CellLook{"JariMarked", 4, 0, -1, "Jari_1"}, CellLook{"Green", 5, 0, 0, "Green_0"},
                      CellLook{"StoneFrozenAndMarked", 6, 2, -1, "Stone_1"}, CellLook{"Ruby", 7, 0, 0, "Ruby_0"},
                      CellLook{"RubyMarked", 7, 0, -1, "Ruby_1"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Only interior cells whose kind, lock or mark differ from the shown board are drawn, so three
// tiles are logged. The wall cell at column 0 is skipped, and a change to X alone is not drawn.
TEST_F(GameTest, RedrawComparesKindLockAndMarkAndNeverDrawsTheWallRing) {
  Load(EmptyRows());
  At(3, 3).Kind = 2;      // kind changed
  At(5, 5).Lock = 1;      // only the lock changed
  At(6, 6).Mark = kTrue;  // only the mark changed
  At(0, 7).Kind = 3;      // wall ring: never drawn
  At(9, 9).X = 4;         // a field the drawing does not look at

  game.RedrawBoard();
  // The lock change at 5,5 on an empty cell is still drawn, though its tile name stays BG_1.
  EXPECT_EQ(ports.log, (Lines{"tile Sand_0 3 3", "tile BG_1 5 5", "tile BG_1 6 6", "redraw 3"}));
  EXPECT_EQ(state.ShownBoard[9][9].X, 4) << "the whole cell is copied, drawn or not";

  ports.log.clear();
  game.RedrawBoard();
  EXPECT_EQ(ports.log, (Lines{"redraw 0"})) << "an unchanged board still refreshes once";
}

// A lock change from 2 to 1 redraws the same greyed Green_1 tile, because lock differs from the
// shown cell. Only the change to 0 brings back Green_0.
TEST_F(GameTest, ThawFromTwoToOneKeepsTheGreyTileAndFromOneToZeroRestoresIt) {
  Rows kinds = EmptyRows();
  Rows locks = EmptyRows();
  kinds[7] = ".......5........";
  locks[7] = ".......2........";
  Load(kinds, locks);
  At(7, 7).Lock = 1;
  game.RedrawBoard();
  At(7, 7).Lock = 0;
  game.RedrawBoard();
  EXPECT_EQ(ports.log, (Lines{"tile Green_1 7 7", "redraw 1", "tile Green_0 7 7", "redraw 1"}));
}

// The display gets the two preview kinds in its log line, and it keeps the gravity, which is read
// back through next_gravity.
TEST_F(GameTest, DrawNextPairHandsThePreviewPairAndGravityToTheDisplay) {
  state.NextPair[0].Kind = 6;
  state.NextPair[1].Kind = 2;
  state.Gravity = 3;
  game.DrawNextPair();
  EXPECT_EQ(ports.log, (Lines{"next 6 2"}));
  EXPECT_EQ(ports.next_gravity(), 3);
}

// A SheetCell is column then row on a 4 by 4 sheet. The kinds run World to Ruby, two cells each,
// with BG in the last two cells. Names match in any letter case, but only exactly; an empty name,
// a missing suffix, BG_2, Ruby_10 or a trailing space falls back to {0, 0}, the World_0 cell.
TEST(TileSheetCell, FindsEverySheetNameInAnyCaseAndFallsBackToWorld) {
  const std::vector<std::pair<std::string_view, SheetCell>> cases{
      {"World_0", {0, 0}}, {"World_1", {1, 0}}, {"Sand_0", {2, 0}}, {"Sand_1", {3, 0}},  {"Magma_0", {0, 1}},
      {"Magma_1", {1, 1}}, {"Jari_0", {2, 1}},  {"Jari_1", {3, 1}}, {"Green_0", {0, 2}}, {"Green_1", {1, 2}},
      {"Stone_0", {2, 2}}, {"Stone_1", {3, 2}}, {"Ruby_0", {0, 3}}, {"Ruby_1", {1, 3}},  {"BG_0", {2, 3}},
      {"BG_1", {3, 3}},    {"bg_1", {3, 3}},    {"Bg_1", {3, 3}},   {"rUBY_1", {1, 3}},  {"STONE_0", {2, 2}},
      {"", {0, 0}},        {"BG_2", {0, 0}},    {"bg_1 ", {0, 0}},  {"World", {0, 0}},   {"Ruby_10", {0, 0}},
  };
  for (const auto& [name, cell] : cases) EXPECT_EQ(TileSheetCell(name), cell) << "\"" << name << "\"";
}

TEST(TileName, GivesNormalAndGreyedTilesAndEmptyForKindZero) {
  EXPECT_EQ(TileName(0, false), "BG_1");
  EXPECT_EQ(TileName(0, true), "BG_1");
  EXPECT_EQ(TileName(1, false), "World_0");
  EXPECT_EQ(TileName(4, true), "Jari_1");
  EXPECT_EQ(TileName(7, true), "Ruby_1");
  // Every kind's two tiles are found on the sheet, each in a cell of its own, the greyed one right of the
  // normal one (the art generator draws where this lookup says).
  std::vector<SheetCell> seen{TileSheetCell("BG_0"), TileSheetCell("BG_1")};
  for (std::int16_t kind = 1; kind <= 7; ++kind) {
    const SheetCell normal = TileSheetCell(TileName(kind, false));
    const SheetCell grey = TileSheetCell(TileName(kind, true));
    EXPECT_EQ(grey, (SheetCell{normal.column + 1, normal.row})) << "kind " << kind;
    for (const SheetCell& cell : {normal, grey}) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), cell), 0) << "kind " << kind;
      seen.push_back(cell);
    }
  }
}

// Gravity 0 and 2 put the pair side by side at y 16, x 0 and x 32. Gravity 1 and 3 stack it at x
// 16, y 0 and y 32. The second block's lock of 2 still shows Ruby_0.
TEST(PreviewLayout, PlacesThePairSideBySideForVerticalGravityAndStackedForHorizontal) {
  Pair next{};
  next[0].Kind = 3;
  next[1].Kind = 7;
  next[1].Lock = 2;  // the preview never shows a greyed tile
  for (const std::int16_t gravity : {std::int16_t{0}, std::int16_t{2}}) {
    const auto tiles = PreviewLayout(next, gravity);
    EXPECT_EQ(tiles[0].name, "Magma_0");
    EXPECT_EQ(tiles[1].name, "Ruby_0");
    EXPECT_EQ((std::pair{tiles[0].x, tiles[0].y}), (std::pair{0, 16}));
    EXPECT_EQ((std::pair{tiles[1].x, tiles[1].y}), (std::pair{32, 16}));
  }
  for (const std::int16_t gravity : {std::int16_t{1}, std::int16_t{3}}) {
    const auto tiles = PreviewLayout(next, gravity);
    EXPECT_EQ((std::pair{tiles[0].x, tiles[0].y}), (std::pair{16, 0}));
    EXPECT_EQ((std::pair{tiles[1].x, tiles[1].y}), (std::pair{16, 32}));
  }
}

}  // namespace
}  // namespace kvz::test
