// Spawning, the tick's step and landing, danger drops and the two ways a game ends.
#include <algorithm>
#include <tuple>
#include <utility>

#include "game_fixture.h"

namespace kvz::test {
namespace {

// A cell given by its depth along gravity and its lane; CellAt turns it into x and y so that one
// case serves every gravity.
struct Obstacle {
  int depth;
  int lane;
};

struct LandingCase {
  const char* name;
  std::vector<Obstacle> obstacles;
  int depth0;  // where block 0 ends, along gravity
  int depth1;
  int ticks;  // ticks from the spawn to the landing
};
void PrintTo(const LandingCase& c, std::ostream* out) { *out << c.name; }

// Each landing case runs under each of the four gravities.
class LandingTest : public GameTest, public ::testing::WithParamInterface<std::tuple<std::int16_t, LandingCase>> {};

TEST_P(LandingTest, PairComesToRestAndTheOtherBlockRunsOnAlone) {
  const auto& [gravity, c] = GetParam();
  Load(EmptyRows());
  state.Gravity = gravity;
  // A case has at most two obstacles, all of one kind unlike the pair's 2 and 3. So the resolution
  // after the landing finds no line, and the board stays as the expectation below builds it.
  constexpr std::int16_t kObstacle = 7;
  for (const Obstacle& o : c.obstacles) {
    const Xy cell = CellAt(gravity, o.depth, o.lane);
    At(cell.x, cell.y).Kind = kObstacle;
  }
  // The obstacles were added after Load, so the shown copy is brought level again, as Load does
  // for its own board.
  state.ShownBoard = state.Board;
  const Grid before = state.Board;
  state.NextPair[0].Kind = 2;
  state.NextPair[1].Kind = 3;

  game.SpawnPair();
  EXPECT_EQ((Xy{state.CurPair[0].X, state.CurPair[0].Y}), CellAt(gravity, 0, 7));
  EXPECT_EQ((Xy{state.CurPair[1].X, state.CurPair[1].Y}), CellAt(gravity, 0, 8));
  EXPECT_EQ(state.Board, before) << "a spawned pair is not on the board yet";

  // Twenty ticks is more than the fourteen a landing takes on an empty field, so a pair that never
  // lands ends the loop instead of hanging.
  int ticks = 0;
  while (state.Landed != kTrue && ticks < 20) {
    // Clearing the log before each tick leaves only the landing tick's calls for the checks at the
    // end.
    ports.log.clear();
    game.GameTick();
    ++ticks;
  }

  // The pair lands on the tick its first block stops, and by then the other block has reached its
  // own rest. With block 0 held at depth 9, the count is 9 while block 1 ends at depth 14.
  EXPECT_EQ(ticks, c.ticks);
  const Xy end0 = CellAt(gravity, c.depth0, 7);
  const Xy end1 = CellAt(gravity, c.depth1, 8);
  EXPECT_EQ((Xy{state.CurPair[0].X, state.CurPair[0].Y}), end0);
  EXPECT_EQ((Xy{state.CurPair[1].X, state.CurPair[1].Y}), end1);
  Grid expected = before;
  expected[static_cast<std::size_t>(end0.y)][static_cast<std::size_t>(end0.x)].Kind = 2;
  expected[static_cast<std::size_t>(end1.y)][static_cast<std::size_t>(end1.x)].Kind = 3;
  EXPECT_EQ(KindRows(state.Board), KindRows(expected));
  EXPECT_EQ(state.KeyReady, kFalse);
  // The landing tick shows the rested pair before the resolution starts.
  const Lines calls = ports.Calls();
  // The first call is not checked. The rest are the rested pair's redraw, the resolution's "Touch"
  // and its closing "redraw 0".
  ASSERT_EQ(calls.size(), 4U);
  EXPECT_EQ(calls[1].rfind("redraw ", 0), 0U);
  EXPECT_EQ(calls[2], "sound Touch");
  EXPECT_EQ(calls[3], "redraw 0");
}

INSTANTIATE_TEST_SUITE_P(
    AllGravities, LandingTest,
    ::testing::Combine(::testing::Values<std::int16_t>(0, 1, 2, 3),
                       ::testing::Values(LandingCase{"EmptyField", {}, 14, 14, 14},
                                         LandingCase{"BlockZeroStoppedOtherLaneEmpty", {{10, 7}}, 9, 14, 9},
                                         LandingCase{"BlockOneStoppedOtherLaneEmpty", {{10, 8}}, 14, 9, 9},
                                         LandingCase{"BothStoppedAtOnce", {{10, 7}, {10, 8}}, 9, 9, 9},
                                         LandingCase{"BlockZeroStoppedOtherShort", {{10, 7}, {12, 8}}, 9, 11, 9},
                                         LandingCase{"BlockOneStoppedOtherShort", {{12, 7}, {10, 8}}, 11, 9, 9},
                                         LandingCase{"StoppedOnTheFirstStep", {{2, 7}, {5, 8}}, 1, 4, 1})),
    [](const auto& param_info) {
      // Names each instance after its case and gravity, for example EmptyField_Gravity2.
      return std::string(std::get<1>(param_info.param).name) + "_Gravity" +
             std::to_string(std::get<0>(param_info.param));
    });

TEST_F(GameTest, NewPairIsFirstDrawnOnRowOneAtItsFirstStep) {
  Load(EmptyRows());
  state.NextPair[0].Kind = 2;
  state.NextPair[1].Kind = 3;
  ports.QueueDraws({0.5, 0.75});
  game.SpawnPair();
  // At level 1 the new kinds run from 1 to 4, so 0.5 gives 3 and 0.75 gives 4. The spawn itself
  // draws no tile.
  EXPECT_EQ(ports.Calls(), (Lines{"reseed", "redraw 0", "next 3 4"}));
  EXPECT_EQ(ports.next_gravity(), 0);
  EXPECT_EQ(state.KeyReady, kTrue);
  ports.log.clear();

  game.GameTick();

  // The danger bar shows 0 for a count of 0, and the first step then draws the pair on row 1 in
  // columns 7 and 8.
  EXPECT_EQ(ports.log, (Lines{"width shpD 0", "tile Sand_0 7 1", "tile Magma_0 8 1", "redraw 2"}));
  EXPECT_EQ(At(7, 1).Kind, 2);
  EXPECT_EQ(At(8, 1).Kind, 3);
  EXPECT_EQ(state.KeyReady, kTrue);
  EXPECT_EQ(state.Landed, kFalse);
}

TEST_F(GameTest, FirstSpawnOfAGameSpawnsTwiceAndNeverUsesTheOldPreview) {
  Load(EmptyRows());
  state.FirstSpawn = kTrue;
  state.NextPair[0].Kind = 7;
  state.NextPair[1].Kind = 7;
  ports.QueueDraws({0.0, 0.3, 0.6, 0.9});  // kinds 1, 2 then 3, 4 at level 1

  game.SpawnPair();

  // The first spawn reseeds twice but shows the preview once. Its first two draws become the
  // current pair, the next two become the preview, and the preloaded 7s are dropped.
  EXPECT_EQ(ports.Calls(), (Lines{"reseed", "reseed", "redraw 0", "next 3 4"}));
  EXPECT_EQ(ports.next_gravity(), 0);
  // The Block fields read X, Y, Kind and then two zeros, so the pair waits at (7, 0) and (8, 0).
  EXPECT_EQ(state.CurPair[0], (Block{7, 0, 1, 0, 0}));
  EXPECT_EQ(state.CurPair[1], (Block{8, 0, 2, 0, 0}));
  EXPECT_EQ(state.NextPair[0].Kind, 3);
  EXPECT_EQ(state.NextPair[1].Kind, 4);
  EXPECT_EQ(state.FirstSpawn, kFalse);
  EXPECT_EQ(state.Landed, kFalse);
  EXPECT_EQ(state.KeyReady, kTrue);
}

struct KindCase {
  std::int16_t level;
  double r;
  std::int16_t kind;
};
void PrintTo(const KindCase& c, std::ostream* out) { *out << "level " << c.level << ", r " << c.r; }

class KindsByLevelTest : public GameTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindsByLevelTest, NewPreviewKindsComeFromOneToLevelPlusThreeAtMostSeven) {
  Load(EmptyRows());
  state.Level = GetParam().level;
  ports.QueueDraws({GetParam().r, GetParam().r});
  game.SpawnPair();
  EXPECT_EQ(state.NextPair[0].Kind, GetParam().kind);
  EXPECT_EQ(state.NextPair[1].Kind, GetParam().kind);
}

// Kinds run from 1 to min(level + 3, 7). Level 4 with r = 0.5 gives 1 + floor(0.5 × 7) = 4, and r
// = 0.999 still gives 7 at level 30.
INSTANTIATE_TEST_SUITE_P(Levels, KindsByLevelTest,
                         ::testing::Values(KindCase{1, 0.0, 1}, KindCase{1, 0.999, 4}, KindCase{2, 0.999, 5},
                                           KindCase{3, 0.999, 6}, KindCase{4, 0.999, 7}, KindCase{4, 0.5, 4},
                                           KindCase{30, 0.999, 7}));

// A landed pair turns the tick into a spawn with no step after it, so the new pair stays on row 0.
// The empty draw queue gives 0, hence preview kinds 1 and 1.
TEST_F(GameTest, LandedPairMakesTheNextTickSpawnAndDoNothingElse) {
  Load(EmptyRows());
  state.Landed = kTrue;
  state.DangerCount = 9;
  game.GameTick();
  EXPECT_EQ(ports.Calls(), (Lines{"width shpD 5", "reseed", "redraw 0", "next 1 1"}));
  EXPECT_EQ(ports.next_gravity(), 0);
  EXPECT_EQ(state.Landed, kFalse);
  EXPECT_EQ(state.KeyReady, kTrue);
  EXPECT_EQ(state.CurPair[0].Y, 0) << "the new pair waits on its spawn cells";
}

TEST_F(GameTest, FrozenEmptyCellLetsBlocksThroughAndFreezesOneThatRestsInIt) {
  Rows kinds = EmptyRows();
  Rows locks = EmptyRows();
  kinds[11] = ".......7........";
  locks[10] = ".......2........";
  locks[5] = "........2.......";  // in block 1's path
  Load(kinds, locks);
  state.NextPair[0].Kind = 2;
  state.NextPair[1].Kind = 3;
  game.SpawnPair();
  // Block 0 stops on the 7 at row 10, inside a frozen empty cell. That landing carries block 1
  // down to row 14, through the frozen empty cell at row 5.
  for (int tick = 0; tick < 10; ++tick) game.GameTick();

  EXPECT_EQ(state.Landed, kTrue);
  EXPECT_EQ(At(7, 10).Kind, 2);
  EXPECT_EQ(At(7, 10).Lock, 2);
  EXPECT_EQ(At(8, 14).Kind, 3);
  EXPECT_EQ(At(8, 5).Kind, 0);
  EXPECT_EQ(At(8, 5).Lock, 2);
  EXPECT_NE(std::find(ports.log.begin(), ports.log.end(), "tile Sand_1 7 10"), ports.log.end())
      << "a block resting in a frozen cell shows greyed";
}

class EntryCheckTest : public GameTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(EntryCheckTest, PairThatCannotEnterStopsTheTickThenEndsTheGameWithoutTouchingTheBoard) {
  const std::int16_t gravity = GetParam();
  Load(EmptyRows());
  state.Gravity = gravity;
  // Depth 1 of lane 8 is block 1's first step, so the pair cannot enter the field.
  const Xy blocker = CellAt(gravity, 1, 8);
  At(blocker.x, blocker.y).Kind = 5;
  state.ShownBoard = state.Board;
  const Grid before = state.Board;
  game.SpawnPair();
  ports.log.clear();

  game.GameTick();

  // The tick shows the danger bar, sets the interval to 0 and reports game over. Neither block is
  // written to the board, not even block 0, whose lane is clear.
  EXPECT_EQ(ports.Calls(), (Lines{"width shpD 0", "interval 0", "gameover"}));
  EXPECT_EQ(state.Board, before);
  EXPECT_EQ((Xy{state.CurPair[0].X, state.CurPair[0].Y}), CellAt(gravity, 0, 7));
}

INSTANTIATE_TEST_SUITE_P(AllGravities, EntryCheckTest, ::testing::Values(0, 1, 2, 3));

TEST_F(GameTest, OccupiedSpawnCellEndsTheGameBeforeThePreviewChanges) {
  Rows rows = EmptyRows();
  // (8, 0) is block 1's spawn cell under gravity 0.
  rows[0] = "........4.......";
  Load(rows);
  state.NextPair[0].Kind = 2;
  state.NextPair[1].Kind = 3;
  state.Landed = kTrue;
  state.KeyReady = kFalse;
  ports.QueueDraws({0.9, 0.9});

  game.SpawnPair();

  // The reseed comes before the check, but the queued 0.9 draws go unused, and the preview, Landed
  // and KeyReady all stay as they were.
  EXPECT_EQ(ports.Calls(), (Lines{"reseed", "interval 0", "gameover"}));
  EXPECT_EQ(state.NextPair[0].Kind, 2);
  EXPECT_EQ(state.NextPair[1].Kind, 3);
  EXPECT_EQ(state.Landed, kTrue);
  EXPECT_EQ(state.KeyReady, kFalse);
}

struct DangerCase {
  const char* name;
  std::int16_t kind;
  std::int16_t lock;
  const char* sound;
  std::int16_t lock_after;
  const char* redraw;
};
void PrintTo(const DangerCase& c, std::ostream* out) { *out << c.name; }

class DangerDropTest : public GameTest, public ::testing::WithParamInterface<DangerCase> {};

TEST_P(DangerDropTest, TwoHundredthTickDropsOnTheDrawnCentralCell) {
  const DangerCase& c = GetParam();
  Load(EmptyRows());
  At(5, 10).Kind = c.kind;  // column drawn first: 0.0 gives 5, then row 0.99 gives 10
  At(5, 10).Lock = c.lock;
  // The falling pair sits away from the drawn cell, so its step only redraws its own cells.
  PlaceFallingPair({1, 1}, 1, {2, 1}, 2);
  // One below two hundred, so this tick's count reaches the drop and resets to 0, and the danger
  // bar shows 0.
  state.DangerCount = 199;
  ports.QueueDraws({0.0, 0.99});

  game.GameTick();

  EXPECT_EQ(ports.Calls(), (Lines{std::string("sound ") + c.sound, "width shpD 0", c.redraw}));
  EXPECT_EQ(At(5, 10).Lock, c.lock_after);
  EXPECT_EQ(At(5, 10).Kind, c.kind);
  EXPECT_EQ(state.DangerCount, 0);
}

// An empty cell sounds "safe" and keeps its lock. An occupied cell sounds "out" and gets lock 2
// whatever it had before, and its redraw covers one more cell.
INSTANTIATE_TEST_SUITE_P(Cells, DangerDropTest,
                         ::testing::Values(DangerCase{"Empty", 0, 0, "safe", 0, "redraw 4"},
                                           DangerCase{"EmptyFrozen", 0, 1, "safe", 1, "redraw 4"},
                                           DangerCase{"Occupied", 3, 0, "out", 2, "redraw 5"},
                                           DangerCase{"AlreadyFrozen", 3, 1, "out", 2, "redraw 5"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(GameTest, DangerGaugeShowsHalfTheCountEveryTick) {
  Load(EmptyRows());
  state.Landed = kTrue;
  const std::vector<std::pair<std::int16_t, const char*>> cases{
      {0, "width shpD 0"}, {1, "width shpD 1"}, {50, "width shpD 25"}, {198, "width shpD 99"}};
  // Landed is set before each tick so that the tick only spawns. Each starting count gives the
  // listed width, for example 50 gives 25, and the count rises by one per tick.
  for (const auto& [count, line] : cases) {
    state.DangerCount = count;
    state.Landed = kTrue;
    ports.log.clear();
    game.GameTick();
    ASSERT_FALSE(ports.log.empty());
    EXPECT_EQ(ports.log.front(), line) << "from " << count;
    EXPECT_EQ(state.DangerCount, count + 1);
  }
}

TEST_F(GameTest, DangerDropOnTheFallingPairFreezesTheCellItLeaves) {
  Load(EmptyRows());
  PlaceFallingPair({5, 9}, 1, {6, 9}, 2);
  state.DangerCount = 199;
  ports.QueueDraws({0.0, 0.7});  // column 5, row 9

  game.GameTick();

  // The drawn cell (5, 9) holds block 0 when the drop comes. The pair then steps to row 10,
  // leaving kind 0 and lock 2 in (5, 9), while block 0 at (5, 10) has no lock.
  EXPECT_EQ(ports.Calls().front(), "sound out");
  EXPECT_EQ(At(5, 9).Kind, 0);
  EXPECT_EQ(At(5, 9).Lock, 2);
  EXPECT_EQ(At(5, 10).Kind, 1);
  EXPECT_EQ(At(5, 10).Lock, 0);
}

}  // namespace
}  // namespace kvz::test
