// Lines of three, the slide along gravity, and the chain loop's sounds, score and gauge.
#include <limits>

#include "game_fixture.h"

namespace kvz::test {
namespace {

// Adds nothing to GameTest, so each resolution starts at level 1 with a gauge gain of 20, and
// every "Touch" copies the current gain into ports.gains_at_touch.
class ResolveBoardTest : public GameTest {};

// Column 3 holds a 7 over three 5s, and row 14 has two 7s left of the bottom 5. Pass one clears
// the 5s for 50 × 6 × 1 = 300. The 7 then slides from row 11 to row 14 and completes 777 there,
// which pass two scores at 50 × 6 × 2 = 600.
TEST_F(ResolveBoardTest, TwoPassChainPlaysTouchDelFallDelAndScoresNineHundred) {
  Rows rows = EmptyRows();
  rows[11] = "...7............";
  rows[12] = "...5............";
  rows[13] = "...5............";
  rows[14] = ".775............";
  Load(rows);

  game.ResolveBoard();

  // The full log of pass one, tiles included. The three marked cells are drawn with Green_1 and
  // then cleared to BG_1, and "Del" sounds. The slide then redraws the cell the 7 left and the
  // cell it reached before "Fall".
  const Lines first_pass_tiles{
      "sound Touch",    "tile Green_1 3 12", "tile Green_1 3 13", "tile Green_1 3 14", "redraw 3",
      "tile BG_1 3 12", "tile BG_1 3 13",    "tile BG_1 3 14",    "redraw 3",          "sound Del",
      "tile BG_1 3 11", "tile Ruby_0 3 14",  "redraw 2",          "sound Fall",
  };
  // Guards the prefix copy below, so a short log fails here instead of reading past its end.
  ASSERT_GE(ports.log.size(), first_pass_tiles.size());
  EXPECT_EQ(Lines(ports.log.begin(), ports.log.begin() + static_cast<long>(first_pass_tiles.size())), first_pass_tiles);
  // Calls() is the log without its tile lines. Pass two has no "Fall" because nothing is left to
  // slide, and the final "redraw 0" comes once the loop finds no more lines.
  EXPECT_EQ(ports.Calls(), (Lines{"sound Touch", "redraw 3", "redraw 3", "sound Del", "redraw 2", "sound Fall",
                                  "caption lblPoints \"300 \"", "width shpG 10", "redraw 3", "redraw 3", "sound Del",
                                  "caption lblPoints \"900 \"", "width shpG 22", "redraw 0"}));
  EXPECT_EQ(state.Points, 900);
  // Pass one adds 20 / 2 = 10 and pass two adds 10 + 2 × (2 − 1) = 12, giving 22. That is short of
  // the 100 that turns gravity, so Gravity stays 0.
  EXPECT_EQ(state.GravityGauge, 22);
  EXPECT_EQ(state.Gravity, 0);
  EXPECT_EQ(KindRows(state.Board), EmptyRows());
}

// Three pairs of kinds side by side form no line of three, so the loop ends after its first find
// with no score, no gauge change and the board as loaded.
TEST_F(ResolveBoardTest, BoardWithoutLinesOnlyTouchesAndRedrawsOnce) {
  Rows rows = EmptyRows();
  rows[14] = ".112233.........";
  Load(rows);
  state.Points = 1234;
  state.GravityGauge = 40;

  game.ResolveBoard();

  EXPECT_EQ(ports.Calls(), (Lines{"sound Touch", "redraw 0"}));
  EXPECT_EQ(state.Points, 1234);
  EXPECT_EQ(state.GravityGauge, 40);
  EXPECT_EQ(KindRows(state.Board), rows);
}

TEST_F(ResolveBoardTest, TwoSeparateLinesScoreTogetherInOnePass) {
  Rows rows = EmptyRows();
  rows[14] = ".111.222........";
  Load(rows);

  game.ResolveBoard();

  // Both lines go in pass 1 and their counts add to 12, scored as 50 × count × pass.
  EXPECT_EQ(state.Points, 50 * 12 * 1);
  // The gauge grows once per pass, not once per line: 20 / 2 = 10.
  EXPECT_EQ(state.GravityGauge, 10);
  EXPECT_EQ(ports.Calls(), (Lines{"sound Touch", "redraw 6", "redraw 6", "sound Del", "caption lblPoints \"600 \"",
                                  "width shpG 10", "redraw 0"}));
}

// The gauge gains gain / 2 + 2 (pass - 1); halves go to the even neighbour.
struct GaugeCase {
  std::int16_t gauge;
  std::int16_t gain;
  std::int16_t expected;
};
void PrintTo(const GaugeCase& c, std::ostream* out) { *out << "gauge " << c.gauge << ", gain " << c.gain; }

class GaugeRoundingTest : public GameTest, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(GaugeRoundingTest, OnePassRoundsTheHalfToEven) {
  Rows rows = EmptyRows();
  rows[14] = ".111............";
  Load(rows);
  state.GravityGauge = GetParam().gauge;
  state.GaugeGain = GetParam().gain;

  game.ResolveBoard();

  EXPECT_EQ(state.GravityGauge, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ties, GaugeRoundingTest,
                         ::testing::Values(GaugeCase{48, 17, 56},  // 56.5
                                           GaugeCase{9, 17, 18},   // 17.5
                                           GaugeCase{0, 21, 10},   // 10.5
                                           GaugeCase{0, 23, 12},   // 11.5
                                           GaugeCase{0, 20, 10}, GaugeCase{30, 5, 32}));

TEST_F(ResolveBoardTest, FrozenBlockBreaksALineAndStaysWithItsLockWhenItsNeighboursGo) {
  Rows kinds = EmptyRows();
  Rows locks = EmptyRows();
  kinds[7] = ".....1111.......";
  locks[7] = "........2.......";  // the last of the four
  kinds[9] = ".....1111.......";
  locks[9] = ".......2........";  // the third of the four: no line at all
  Load(kinds, locks);

  // Locked cells take no part in a line. Row 7 keeps the three unlocked 1s of columns 5 to 7,
  // counted as 6. The lock at column 7 of row 9 leaves runs of two and one. Rows 7 and 9 are not
  // adjacent, so no column or diagonal forms.
  EXPECT_EQ(game.FindMatches(), 6);
  Rows marks = EmptyRows();
  marks[7] = ".....xxx........";
  EXPECT_EQ(MarkRows(state.Board), marks);
}

TEST_F(ResolveBoardTest, FrozenCellKeepsItsBlockAndLockThroughAResolution) {
  Rows kinds = EmptyRows();
  Rows locks = EmptyRows();
  kinds[10] = ".....1111.......";
  locks[10] = "........2.......";
  Load(kinds, locks);

  game.ResolveBoard();

  // Only the three unlocked cells were marked, scoring 50 × 6 × 1. The locked 1 in column 8 is
  // neither cleared nor moved, and it keeps its lock.
  EXPECT_EQ(state.Points, 300);
  Rows expected = EmptyRows();
  expected[10] = "........1.......";
  EXPECT_EQ(KindRows(state.Board), expected);
  EXPECT_EQ(At(8, 10).Lock, 2);
}

TEST_F(ResolveBoardTest, BlockInTheWallRingIsMarkedAsSecondNeighbourButNeverEmptied) {
  // A drop at the spawn cells can leave a block in row 0; with two of its kind below it in column 3 only the
  // find from row 2 upwards reaches it, so the count is 3 and row 2 stays unmarked.
  Rows rows = EmptyRows();
  rows[0] = "...4............";
  rows[1] = "...4............";
  rows[2] = "...4............";
  Load(rows);

  EXPECT_EQ(game.FindMatches(), 3);
  EXPECT_EQ(At(3, 0).Mark, kTrue);
  EXPECT_EQ(At(3, 1).Mark, kTrue);
  EXPECT_EQ(At(3, 2).Mark, kFalse);
}

TEST_F(ResolveBoardTest, WallRingBlockKeepsKindAndMarkAfterTheFieldCellsAreEmptied) {
  Rows rows = EmptyRows();
  rows[0] = "...4............";
  rows[1] = "...4............";
  rows[2] = "...4............";
  Load(rows);
  state.Gravity = 2;  // up, towards the wall block

  game.ResolveBoard();

  // Emptying skips row 0 even though that cell carries a mark, so the wall block keeps both its
  // kind and its mark.
  EXPECT_EQ(At(3, 0).Kind, 4);
  EXPECT_EQ(At(3, 0).Mark, kTrue);
  // The unmarked block of row 2 slides up into row 1 and forms no line with the wall block.
  EXPECT_EQ(At(3, 1).Kind, 4);
  EXPECT_EQ(At(3, 2).Kind, 0);
  // A count of 3, not 6, scored at 50 × 3 × 1.
  EXPECT_EQ(state.Points, 50 * 3);
}

// Points start 100 below the int32 maximum and gain 300, and the gauge starts at 32760 and gains
// 10. Both stop at their type's maximum, 2147483647 and 32767, and the turn's bonus cannot push
// Points past that cap.
TEST_F(ResolveBoardTest, ScoreAndGaugeSaturateInsteadOfWrapping) {
  Rows rows = EmptyRows();
  rows[14] = ".111............";
  Load(rows);
  state.Points = std::numeric_limits<std::int32_t>::max() - 100;
  state.GravityGauge = 32760;

  game.ResolveBoard();  // the full gauge then turns gravity, whose bonus is added on top

  EXPECT_EQ(state.Points, std::numeric_limits<std::int32_t>::max());
  const Lines calls = ports.Calls();
  // Indices 4 and 5 are the caption and gauge width of the single scoring pass; they follow Touch,
  // two redraws and Del.
  ASSERT_GE(calls.size(), 7U);
  EXPECT_EQ(calls[4], "caption lblPoints \"2147483647 \"");
  EXPECT_EQ(calls[5], "width shpG 32767");
  EXPECT_EQ(state.Gravity, 1);
}

// Counts of typical shapes: every shape cell is marked and the count is 6 per line of three.
struct ShapeCase {
  const char* name;
  int column;  // top-left of the shape on the board
  int row;
  std::vector<std::string> shape;
  std::int16_t count;
};
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class FindMatchesTest : public GameTest, public ::testing::WithParamInterface<ShapeCase> {};

// Copies the shape onto an empty field with its top-left at (column, row); a '.' in the shape
// leaves that cell empty.
TEST_P(FindMatchesTest, CountsSixPerLineAndMarksExactlyTheLinesCells) {
  const ShapeCase& c = GetParam();
  Rows rows = EmptyRows();
  for (std::size_t dy = 0; dy < c.shape.size(); ++dy)
    for (std::size_t dx = 0; dx < c.shape[dy].size(); ++dx)
      rows[static_cast<std::size_t>(c.row) + dy][static_cast<std::size_t>(c.column) + dx] = c.shape[dy][dx];
  Load(rows);

  EXPECT_EQ(game.FindMatches(), c.count);

  Rows expected_marks = EmptyRows();
  // A shape with no line leaves every mark clear. Otherwise every shape cell belongs to some line
  // and must be marked.
  if (c.count > 0) {
    for (std::size_t y = 0; y < 16; ++y)
      for (std::size_t x = 0; x < 16; ++x)
        if (rows[y][x] != '.') expected_marks[y][x] = 'x';
  }
  EXPECT_EQ(MarkRows(state.Board), expected_marks);
  EXPECT_EQ(KindRows(state.Board), rows) << "finding changes no kind";
}

// Each window of three in a row, column or diagonal adds 6, so a straight line of n cells adds 6 ×
// (n − 2): four cells give 12 and fourteen give 72. The 3 × 3 block has three rows, three columns
// and two diagonals, giving 48. The edge cases put lines on rows and columns 1 and 14.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FindMatchesTest,
    ::testing::Values(
        ShapeCase{"RowOfThree", 4, 4, {"111"}, 6}, ShapeCase{"ColumnOfThree", 4, 4, {"2", "2", "2"}, 6},
        ShapeCase{"DiagonalOfThree", 4, 4, {"3..", ".3.", "..3"}, 6},
        ShapeCase{"AntiDiagonalOfThree", 4, 4, {"..3", ".3.", "3.."}, 6}, ShapeCase{"LineOfFour", 4, 4, {"1111"}, 12},
        ShapeCase{"LineOfFive", 4, 4, {"11111"}, 18}, ShapeCase{"LineOfFourteen", 1, 6, {"55555555555555"}, 72},
        ShapeCase{"Cross", 4, 4, {".1.", "111", ".1."}, 12}, ShapeCase{"TShape", 4, 4, {"111", ".1.", ".1."}, 12},
        ShapeCase{"LShape", 4, 4, {"1..", "1..", "111"}, 12}, ShapeCase{"XShape", 4, 4, {"1.1", ".1.", "1.1"}, 12},
        ShapeCase{"TwoSeparateLines", 4, 4, {"111.222"}, 12}, ShapeCase{"TwoByThree", 4, 4, {"111", "111"}, 12},
        ShapeCase{"ThreeByThree", 4, 4, {"777", "777", "777"}, 48}, ShapeCase{"AlongRowOne", 6, 1, {"444"}, 6},
        ShapeCase{"AlongRowFourteen", 6, 14, {"444"}, 6}, ShapeCase{"AlongColumnOne", 1, 6, {"4", "4", "4"}, 6},
        ShapeCase{"AlongColumnFourteen", 14, 6, {"4", "4", "4"}, 6},
        ShapeCase{"DiagonalIntoTopLeftCorner", 1, 1, {"6..", ".6.", "..6"}, 6},
        ShapeCase{"DiagonalIntoBottomRightCorner", 12, 12, {"6..", ".6.", "..6"}, 6},
        ShapeCase{"AntiDiagonalIntoTopRightCorner", 12, 1, {"..6", ".6.", "6.."}, 6},
        ShapeCase{"MixedKinds", 4, 4, {"121"}, 0}, ShapeCase{"OnlyTwo", 4, 4, {"11"}, 0},
        ShapeCase{"BrokenDiagonal", 4, 4, {"1..", "...", "..1"}, 0}),
    [](const ::testing::TestParamInfo<ShapeCase>& param_info) { return std::string(param_info.param.name); });

class SettleBoardTest : public GameTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(SettleBoardTest, PacksEveryLaneAgainstTheFloorKeepingTheOrder) {
  const std::int16_t gravity = GetParam();
  // Lane by lane, some blocks at scattered depths; remembered in depth order.
  std::vector<std::vector<std::int16_t>> lanes(15);
  for (int lane = 1; lane <= 14; ++lane) {
    for (int depth = 1; depth <= 14; ++depth) {
      // A fixed pattern that scatters blocks. For lane 1, depth 1, (7 + 3) % 5 = 0, so a block of
      // kind 1 + (1 + 2) % 7 = 4 goes there.
      if ((depth * 7 + lane * 3) % 5 < 2) {
        const auto kind = static_cast<std::int16_t>(1 + (depth + 2 * lane) % 7);
        const Xy cell = CellAt(gravity, depth, lane);
        At(cell.x, cell.y).Kind = kind;
        lanes[static_cast<std::size_t>(lane)].push_back(kind);
      }
    }
  }

  EXPECT_TRUE(game.SettleBoard(gravity));

  for (int lane = 1; lane <= 14; ++lane) {
    const auto& blocks = lanes[static_cast<std::size_t>(lane)];
    // A lane with n blocks fills depths 15 − n to 14 in the order they were met; three blocks take
    // depths 12, 13 and 14. Depth 0, depth 15 and everything above the pile must stay empty.
    const int first = 15 - static_cast<int>(blocks.size());
    for (int depth = 0; depth <= 15; ++depth) {
      const Xy cell = CellAt(gravity, depth, lane);
      const std::int16_t expected =
          depth >= first && depth <= 14 ? blocks[static_cast<std::size_t>(depth - first)] : std::int16_t{0};
      EXPECT_EQ(At(cell.x, cell.y).Kind, expected) << "lane " << lane << " depth " << depth;
    }
  }
  EXPECT_FALSE(game.SettleBoard(gravity)) << "a settled board does not move again";
  EXPECT_TRUE(ports.log.empty()) << "settling draws and sounds nothing";
}

INSTANTIATE_TEST_SUITE_P(AllGravities, SettleBoardTest, ::testing::Values(0, 1, 2, 3));

TEST_F(GameTest, SettleHoldsBlocksOnFrozenCellsAndLetsTheOnesBelowFallAway) {
  Rows kinds = EmptyRows();
  Rows locks = EmptyRows();
  kinds[2] = ".....1..........";
  kinds[6] = ".....2..........";
  locks[6] = ".....2..........";
  kinds[8] = ".....3..........";
  kinds[9] = ".....4..........";
  kinds[3] = ".........6......";
  locks[7] = ".........1......";  // an empty frozen cell holds up the block above it
  kinds[10] = ".........7......";
  Load(kinds, locks);

  // In column 5 the 1 falls from row 2 onto the frozen 2 at row 6 and stops at row 5, while the 3
  // and 4 drop to rows 13 and 14. In column 9 the 6 stops at row 6 above the empty frozen cell,
  // and the 7 reaches row 14.
  EXPECT_TRUE(game.SettleBoard(0));

  Rows expected = EmptyRows();
  expected[5] = ".....1..........";
  expected[6] = ".....2...6......";
  expected[13] = ".....3..........";
  expected[14] = ".....4...7......";
  EXPECT_EQ(KindRows(state.Board), expected);
  EXPECT_EQ(At(5, 6).Lock, 2);
  EXPECT_EQ(At(9, 7).Lock, 1);
  EXPECT_EQ(At(9, 7).Kind, 0) << "no block slides into a frozen cell";
}

TEST_F(GameTest, ThirteenBlocksOverAnEmptyBottomRowSettleInOneCall) {
  Rows rows = EmptyRows();
  // Rows 1 to 13 of column 1 get kind '1' + y % 7, so row 1 holds a 2 and row 7 holds a 1. Row 14
  // is left empty.
  for (std::size_t y = 1; y <= 13; ++y) rows[y][1] = static_cast<char>('1' + y % 7);
  Load(rows);

  // One call moves the whole column down by one cell, row 13's block into row 14 and row 1's block
  // into row 2, not just the bottom block.
  EXPECT_TRUE(game.SettleBoard(0));

  Rows expected = EmptyRows();
  for (std::size_t y = 1; y <= 13; ++y) expected[y + 1][1] = static_cast<char>('1' + y % 7);
  EXPECT_EQ(KindRows(state.Board), expected);
}

}  // namespace
}  // namespace kvz::test
