// Turns of gravity: the bonus, the level and gain table, thawing, the slide, and nested turns.
#include <algorithm>

#include "game_fixture.h"

namespace kvz::test {
namespace {

struct TurnCase {
  std::int16_t gravity;
  std::int16_t level;
  std::int16_t gain;
  std::int16_t gravity_after;
  std::int16_t level_after;
  std::int16_t gain_after;
  std::int16_t raised;  // the gain during the turn's own resolution
};
void PrintTo(const TurnCase& c, std::ostream* out) {
  *out << "gravity " << c.gravity << ", level " << c.level << ", gain " << c.gain;
}

class TurnTableTest : public GameTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnTableTest, TurnCyclesGravityRaisesTheLevelAfterRightAndRaisesTheGainForItsResolution) {
  const TurnCase& c = GetParam();
  Load(EmptyRows());
  state.Gravity = c.gravity;
  state.Level = c.level;
  state.GaugeGain = c.gain;
  state.GravityGauge = 100;

  game.RotateGravity();

  EXPECT_EQ(state.Gravity, c.gravity_after);
  EXPECT_EQ(state.Level, c.level_after);
  EXPECT_EQ(state.GaugeGain, c.gain_after);
  EXPECT_EQ(ports.gains_at_touch, (std::vector<std::int16_t>{c.raised}));
  EXPECT_EQ(state.GravityGauge, 0);
  // Nothing moves on an empty board: no "Fall", but the redraw and the resolution's "Touch" still come.
  EXPECT_EQ(ports.Calls(), (Lines{"caption lblPoints \"0 \"", "hide imgG(" + std::to_string(c.gravity) + ")",
                                  "show imgG(" + std::to_string(c.gravity_after) + ")", "width shpG 0.1", "redraw 0",
                                  "sound Touch", "redraw 0"}));
}

INSTANTIATE_TEST_SUITE_P(Cycle, TurnTableTest,
                         ::testing::Values(TurnCase{0, 1, 20, 1, 1, 20, 30}, TurnCase{1, 1, 20, 2, 1, 20, 30},
                                           TurnCase{2, 1, 20, 3, 1, 20, 30}, TurnCase{3, 1, 20, 0, 2, 18, 27},
                                           TurnCase{3, 2, 18, 0, 3, 17, 26}, TurnCase{3, 3, 17, 0, 4, 16, 24},
                                           TurnCase{3, 9, 11, 0, 10, 10, 15}, TurnCase{3, 14, 6, 0, 15, 5, 8},
                                           TurnCase{3, 15, 5, 0, 16, 5, 8}, TurnCase{3, 16, 5, 0, 17, 5, 8}));

struct GainCase {
  std::int16_t gain;
  std::int16_t raised;
};
void PrintTo(const GainCase& c, std::ostream* out) { *out << "gain " << c.gain; }

class RaisedGainTest : public GameTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(RaisedGainTest, GainTimesOneAndAHalfRoundsTiesToEvenAndIsPutBackAfterwards) {
  Load(EmptyRows());
  state.GaugeGain = GetParam().gain;
  state.GravityGauge = 100;
  game.RotateGravity();
  EXPECT_EQ(ports.gains_at_touch, (std::vector<std::int16_t>{GetParam().raised}));
  EXPECT_EQ(state.GaugeGain, GetParam().gain);
}

INSTANTIATE_TEST_SUITE_P(LevelGains, RaisedGainTest,
                         ::testing::Values(GainCase{20, 30}, GainCase{18, 27}, GainCase{17, 26}, GainCase{16, 24},
                                           GainCase{15, 22}, GainCase{14, 21}, GainCase{13, 20}, GainCase{12, 18},
                                           GainCase{11, 16}, GainCase{10, 15}, GainCase{9, 14}, GainCase{8, 12},
                                           GainCase{7, 10}, GainCase{6, 9}, GainCase{5, 8}));

TEST_F(GameTest, TurnPaysFiftyPerGaugePointAboveAHundredAndShowsTheTotalAtOnce) {
  Load(EmptyRows());
  state.Points = 1000;
  state.GravityGauge = 106;
  game.RotateGravity();
  EXPECT_EQ(state.Points, 1300);
  EXPECT_EQ(ports.Calls().front(), "caption lblPoints \"1300 \"");
}

TEST_F(GameTest, ResolutionEndingAtExactlyAHundredTurnsWithoutBonusAndRewritesTheScore) {
  Rows rows = EmptyRows();
  rows[14] = ".111............";
  Load(rows);
  state.GravityGauge = 90;

  game.ResolveBoard();

  EXPECT_EQ(ports.Calls(), (Lines{"sound Touch", "redraw 3", "redraw 3", "sound Del", "caption lblPoints \"300 \"",
                                  "width shpG 100", "redraw 0", "caption lblPoints \"300 \"", "hide imgG(0)",
                                  "show imgG(1)", "width shpG 0.1", "redraw 0", "sound Touch", "redraw 0"}));
  EXPECT_EQ(state.Points, 300);
  EXPECT_EQ(state.Gravity, 1);
  EXPECT_EQ(state.GravityGauge, 0);
}

TEST_F(GameTest, TurnHalvesTheDangerCountDroppingTheRemainder) {
  for (const auto& [before, after] :
       std::vector<std::pair<std::int16_t, std::int16_t>>{{150, 75}, {199, 99}, {1, 0}, {0, 0}}) {
    Load(EmptyRows());
    state.DangerCount = before;
    state.GravityGauge = 100;
    game.RotateGravity();
    EXPECT_EQ(state.DangerCount, after) << "from " << before;
  }
  EXPECT_EQ(std::count_if(ports.log.begin(), ports.log.end(),
                          [](const std::string& line) { return line.rfind("width shpD", 0) == 0; }),
            0)
      << "the danger bar waits for the next tick";
}

TEST_F(GameTest, FrozenBlockHangsThroughTheFirstTurnAndFallsAtTheSecond) {
  Rows kinds = EmptyRows();
  Rows locks = EmptyRows();
  kinds[8] = "........1.......";
  locks[8] = "........2.......";
  kinds[14] = "..........2.....";
  Load(kinds, locks);

  state.GravityGauge = 100;
  game.RotateGravity();  // down to left
  EXPECT_EQ(At(8, 8).Kind, 1);
  EXPECT_EQ(At(8, 8).Lock, 1);
  EXPECT_EQ(At(1, 14).Kind, 2) << "the loose block slides to the new floor";
  EXPECT_EQ(ports.log,
            (Lines{"caption lblPoints \"0 \"", "hide imgG(0)", "show imgG(1)", "width shpG 0.1", "sound Fall",
                   "tile World_1 8 8", "tile Sand_0 1 14", "tile BG_1 10 14", "redraw 3", "sound Touch", "redraw 0"}));
  ports.log.clear();

  state.GravityGauge = 100;
  game.RotateGravity();  // left to up: thawed before the slide, so it moves at once
  EXPECT_EQ(At(8, 8).Kind, 0);
  EXPECT_EQ(At(8, 8).Lock, 0);
  EXPECT_EQ(At(8, 1).Kind, 1);
  EXPECT_EQ(At(1, 1).Kind, 2);
  EXPECT_EQ(ports.Calls()[4], "sound Fall");
}

TEST_F(GameTest, NestedTurnRaisesTheLevelAndEachTurnPutsBackTheGainItFound) {
  // Level 2, gravity up, gain 18. The chains of this full field fill the gauge, turning gravity right
  // (gain 18 raised to 27); that resolution fills it again and turns gravity down, making level 3 with
  // gain 17, raised to 26 for its own resolution and put back to 17; the outer turn then puts back its 18.
  Load({"................", ".33332333141131.", ".23243442112234.", ".32212331213223.", ".24442232122421.",
        ".34241422324133.", ".24121314343321.", ".44144442134241.", ".12124213323243.", ".43141111142312.",
        ".41243234413444.", ".34322122313213.", ".34423232111343.", ".44342221124242.", ".21212341132333.",
        "................"});
  state.Level = 2;
  state.Gravity = 2;
  state.GaugeGain = 18;
  state.GravityGauge = 80;

  game.ResolveBoard();

  EXPECT_EQ(ports.gains_at_touch, (std::vector<std::int16_t>{18, 27, 26}));
  EXPECT_EQ(state.Level, 3);
  EXPECT_EQ(state.Gravity, 0);
  EXPECT_EQ(state.GaugeGain, 18) << "level 3 goes on with 18 until the next level rise";
  Lines arrows;
  for (const std::string& line : ports.log)
    if (line.rfind("hide", 0) == 0 || line.rfind("show", 0) == 0) arrows.push_back(line);
  EXPECT_EQ(arrows, (Lines{"hide imgG(2)", "show imgG(3)", "hide imgG(3)", "show imgG(0)"}));
}

TEST_F(GameTest, NestedTurnsEachPayTheirBonusAndEveryResolutionScores) {
  // The same nesting on a small board, with a gain large enough that one pass fills the gauge every time.
  Rows rows = EmptyRows();
  rows[1] = ".111.2.2.2......";
  Load(rows);
  state.Level = 2;
  state.Gravity = 2;
  state.GaugeGain = 200;

  game.ResolveBoard();

  EXPECT_EQ(ports.gains_at_touch, (std::vector<std::int16_t>{200, 300, 26}));
  EXPECT_EQ(state.Level, 3);
  EXPECT_EQ(state.GaugeGain, 200);
  // 300 for the first line, no bonus at exactly 100, 300 for the line the slide right made, and the
  // second turn's bonus for a gauge of 150.
  EXPECT_EQ(state.Points, 300 + 0 + 300 + 50 * 50);
  EXPECT_EQ(KindRows(state.Board), EmptyRows());
}

}  // namespace
}  // namespace kvz::test
