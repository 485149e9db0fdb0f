// The lifecycle's sequences, checked line by line on the recording ports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_codes.h"
#include "test_support.h"

namespace kvz {
namespace {

using Log = std::vector<std::string>;
using testing::LifecycleRig;
using testing::TempDir;

class LifecycleTest : public ::testing::Test {
 protected:
  // A game started from the title with pairs (1,2) falling and (3,4) next, and the song of `song_draw`.
  void StartGame(double song_draw = 0.6) {
    rig.lifecycle.Load();
    for (double draw : {0.0, 0.3, 0.5, 0.8, song_draw}) rig.ports.AppendDraw(draw);
    rig.lifecycle.ClickStart();
  }

  TempDir dir;
  LifecycleRig rig{dir.path()};
};

TEST_F(LifecycleTest, NewGameRunsItsStepsInOrder) {
  rig.lifecycle.Load();
  rig.state.Gravity = 2;  // as a previous game may have left it
  rig.state.Points = 1234;
  rig.state.Level = 5;
  rig.state.GaugeGain = 9;
  rig.state.GravityGauge = 77;
  rig.state.DangerCount = 150;
  rig.state.Board[14][3].Kind = 6;
  rig.state.Board[9][9].Mark = kTrue;
  rig.TakeLog();
  for (double draw : {0.0, 0.3, 0.5, 0.8, 0.6}) rig.ports.AppendDraw(draw);

  rig.lifecycle.ClickStart();

  EXPECT_EQ(rig.TakeLog(), (Log{"focus picGame", "hide imgG(2)", "show imgG(0)", "caption lblPoints \"0 \"",
                                "width shpG 0.1", "width shpD 0.1", "clear", "redraw 0", "next 3 4", "interval 200",
                                "music Latin5.mid", "disable lblStart", "enable lblPause", "disable lblExit"}));
  const GameState& s = rig.state;
  EXPECT_EQ(s.Gravity, 0);
  EXPECT_EQ(s.Points, 0);
  EXPECT_EQ(s.Level, 1);
  EXPECT_EQ(s.GaugeGain, 20);
  EXPECT_EQ(s.GravityGauge, 0);
  EXPECT_EQ(s.DangerCount, 0);
  EXPECT_EQ(s.FirstSpawn, kFalse);
  EXPECT_EQ(s.KeyReady, kTrue);
  EXPECT_EQ(s.Board[14][3].Kind, 0);
  EXPECT_EQ(s.Board[9][9].Mark, 0);
  // The opening pair is the first one drawn, on the spawn cells of gravity down; the preview the second.
  EXPECT_EQ(s.CurPair[0].Kind, 1);
  EXPECT_EQ(s.CurPair[1].Kind, 2);
  EXPECT_EQ(s.CurPair[0].X, 7);
  EXPECT_EQ(s.CurPair[1].X, 8);
  EXPECT_EQ(s.CurPair[0].Y, 0);
}

TEST_F(LifecycleTest, SongIsPickedByTheFloorOfTheDrawTimesSeven) {
  struct Case {
    double draw;
    const char* line;
  };
  for (const Case& c :
       {Case{0.0, "music Country.mid"}, Case{0.142857, "music Country.mid"}, Case{0.143, "music EEurope.mid"},
        Case{0.5, "music Illusion.mid"}, Case{0.857142, "music Mexico.mid"}, Case{0.999999, "music BigBand.mid"}}) {
    TempDir song_dir;
    LifecycleRig song_rig(song_dir.path());
    for (double draw : {0.0, 0.0, 0.0, 0.0, c.draw}) song_rig.ports.AppendDraw(draw);
    song_rig.lifecycle.NewGame();
    const Log log = song_rig.TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end()) << "draw " << c.draw;
  }
}

TEST_F(LifecycleTest, GameOverWithoutANewHighScoreAsksNothing) {
  StartGame();
  rig.state.Points = 65535;  // equal is not more
  rig.state.KeyReady = kTrue;
  rig.state.Board[14][1].Kind = 3;
  rig.TakeLog();

  rig.lifecycle.GameOver();

  EXPECT_EQ(rig.TakeLog(), (Log{"music-stop", "redraw 196", "sound-wait bomb", "text \"GameOver\"", "sound gameover",
                                "enable lblStart", "disable lblPause", "enable lblExit"}));
  EXPECT_EQ(rig.state.HighPoint, 65535);
  EXPECT_EQ(rig.state.HighName, "KvZ");
  EXPECT_EQ(rig.state.KeyReady, kFalse);
  // Every field cell is greyed, the wall ring is not, and kinds stay.
  EXPECT_EQ(rig.state.Board[1][1].Mark, kTrue);
  EXPECT_EQ(rig.state.Board[14][14].Mark, kTrue);
  EXPECT_EQ(rig.state.Board[0][5].Mark, 0);
  EXPECT_EQ(rig.state.Board[15][15].Mark, 0);
  EXPECT_EQ(rig.state.Board[14][1].Kind, 3);
}

TEST_F(LifecycleTest, GameOverWithANewHighScoreTakesTheNameCutOrPadded) {
  struct Case {
    const char* answer;
    const char* name;
  };
  for (const Case& c : {Case{"Alexander", "Ale"}, Case{"Al", "Al "}, Case{"", "   "}, Case{" Z", " Z "}}) {
    TempDir game_dir;
    LifecycleRig r(game_dir.path());
    r.lifecycle.Load();
    r.state.Points = 70000;
    r.ports.SetNextAnswer(c.answer);
    r.TakeLog();

    r.lifecycle.GameOver();

    EXPECT_EQ(r.TakeLog(),
              (Log{"music-stop", "redraw 196", "sound-wait bomb", "text \"GameOver\"", "sound gameover",
                   "input \"KvZ\"", std::string("caption lblHighIndex \"High Score(") + c.name + "):\"",
                   "caption lblHighPoint \"70000\"", "enable lblStart", "disable lblPause", "enable lblExit"}))
        << "answer \"" << c.answer << "\"";
    EXPECT_EQ(r.state.HighName, c.name);
    EXPECT_EQ(r.state.HighPoint, 70000);
    // The record is saved at once, so a kill before the program ends cannot lose it.
    EXPECT_EQ(game_dir.Read("KvZ.INI"), HighScoreFileText(70000, c.name));
  }
}

TEST_F(LifecycleTest, NameEntryOffersTheHolderWithItsTrailingSpaces) {
  rig.state.HighName = "A  ";
  rig.state.Points = 1;
  rig.lifecycle.GameOver();
  const Log log = rig.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "input \"A  \""), log.end());
  EXPECT_EQ(rig.state.HighName, "   ");  // no answer set up: the box answers empty
}

TEST_F(LifecycleTest, PauseSavesTheIntervalAndResumeRestoresIt) {
  StartGame();
  rig.TakeLog();

  rig.lifecycle.ClickPause();
  EXPECT_EQ(rig.TakeLog(), Log{"interval 0"});
  EXPECT_EQ(rig.state.SavedInterval, 200);
  EXPECT_EQ(rig.ports.Interval(), 0);

  // Keys still act while paused: a move is applied at once.
  const auto column = rig.state.CurPair[0].X;
  rig.lifecycle.game().GameTick();  // a tick the window would not deliver; here it brings the pair in
  rig.lifecycle.game().HandleKey(keys::kLeft);
  EXPECT_EQ(rig.state.CurPair[0].X, column - 1);
  rig.TakeLog();

  rig.lifecycle.ClickPause();
  EXPECT_EQ(rig.TakeLog(), Log{"interval 200"});
  EXPECT_EQ(rig.state.SavedInterval, 0);

  rig.lifecycle.ClickPause();
  EXPECT_EQ(rig.state.SavedInterval, 200);
  rig.lifecycle.ClickPause();
  EXPECT_EQ(rig.ports.Interval(), 200);
}

TEST_F(LifecycleTest, ExitAnsweredNoDoesNothingAndYesSavesAndQuits) {
  rig.lifecycle.Load();
  rig.TakeLog();

  rig.lifecycle.ClickExit();
  EXPECT_EQ(rig.TakeLog(), Log{"question \"Sure?\""});
  EXPECT_FALSE(rig.ports.ended());
  EXPECT_FALSE(std::filesystem::exists(dir.File("KvZ.INI")));

  rig.ports.SetNextConfirm(true);
  rig.lifecycle.ClickExit();
  EXPECT_EQ(rig.TakeLog(), (Log{"question \"Sure?\"", "quit"}));
  EXPECT_TRUE(rig.ports.ended());
  EXPECT_EQ(dir.Read("KvZ.INI"), "[KvZ.INI]\r\n\r\nScore=65535\r\nName=KvZ\r\n");
}

TEST_F(LifecycleTest, CloseMidGameStopsTheMusicAndSavesTheOldHighScore) {
  StartGame();
  rig.state.Points = 99999;  // never compared: the game ends without its game over
  rig.TakeLog();

  rig.lifecycle.Close();

  EXPECT_EQ(rig.TakeLog(), Log{"music-stop"});
  EXPECT_EQ(dir.Read("KvZ.INI"), "[KvZ.INI]\r\n\r\nScore=65535\r\nName=KvZ\r\n");
}

TEST_F(LifecycleTest, CloseBeforeTheLoadSavesTheStartValues) {
  rig.lifecycle.Close();
  EXPECT_EQ(rig.TakeLog(), Log{"music-stop"});
  EXPECT_EQ(dir.Read("KvZ.INI"), "[KvZ.INI]\r\n\r\nScore=0\r\nName=   \r\n");
}

TEST_F(LifecycleTest, SupportBoxIsAllTheCreditsLabelDoes) {
  rig.ports.record_everything = true;
  rig.lifecycle.ClickCopy();
  EXPECT_EQ(rig.TakeLog(), Log{"support"});
}

}  // namespace
}  // namespace kvz
