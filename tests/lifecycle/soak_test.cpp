// Thousands of whole random games through the real rules and lifecycle, with invariants checked after
// every event and at every redraw and sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "game_state.h"
#include "gravity.h"
#include "high_name.h"
#include "key_codes.h"
#include "lifecycle.h"

namespace kvz {
namespace {

constexpr int kGames = 3000;
constexpr int kMostTicksPerGame = 20000;

bool IsSpawnCell(int column, int row) {
  for (const GravityRule& rule : kGravity) {
    if ((column == rule.spawn0_x && row == rule.spawn0_y) || (column == rule.spawn1_x && row == rule.spawn1_y)) {
      return true;
    }
  }
  return false;
}

// Every port at once, checking what it can see at the moment of each call.
class CheckingPorts final : public Display,
                            public Panel,
                            public Timer,
                            public Window,
                            public Boxes,
                            public Sound,
                            public Music,
                            public Random,
                            public ScoreFile {
 public:
  CheckingPorts(const GameState& state, std::uint64_t seed) : state_(state), engine_(seed) {}

  void DrawTile(std::string_view, std::int16_t, std::int16_t) override {}
  void RefreshAfterClear() override { CheckShownBoard("clear"); }
  void RefreshAfterRedraw(int cells_drawn) override {
    if (fault.empty() && (cells_drawn < 0 || cells_drawn > 196)) fault = "redraw of " + std::to_string(cells_drawn);
    CheckShownBoard("redraw");
  }
  void DrawNextPair(const Pair& next, std::int16_t gravity) override {
    EXPECT_GE(next[0].Kind, 1);
    EXPECT_LE(next[1].Kind, 7);
    EXPECT_EQ(gravity, state_.Gravity);
  }
  void DrawTitle() override {}
  void DrawGameOverText() override {}

  void SetCaption(Caption, std::string_view) override {}
  void SetBarWidth(Bar, double) override {}
  void SetArrowVisible(std::int16_t gravity, bool visible) override {
    EXPECT_GE(gravity, 0);
    EXPECT_LE(gravity, 3);
    if (visible && gravity != 0) ++turns;
  }
  void SetEnabled(Button control, bool on) override { enabled_[static_cast<std::size_t>(control)] = on; }
  bool Enabled(Button control) const { return enabled_[static_cast<std::size_t>(control)]; }

  void SetInterval(std::int32_t milliseconds) override { interval_ = milliseconds; }
  std::int32_t Interval() const override { return interval_; }

  void CenterOnScreen() override {}
  void FocusGame() override {}
  void Quit() override {}

  bool AskSure() override { return false; }
  // Any answer at all: long, empty, or bytes that are no UTF-8.
  std::string AskName(std::string_view) override {
    std::string answer(static_cast<std::size_t>(Pick(0, 12)), ' ');
    for (char& c : answer) c = static_cast<char>(Pick(0, 255));
    return answer;
  }
  void ShowSupport() override {}

  void PlayEffect(std::string_view name) override {
    // A resolution never starts with a full gauge: a full one always hands over to the turn first.
    if (name == "Touch") {
      ++resolutions;
      if (fault.empty() && state_.GravityGauge >= 100) {
        fault = "a resolution starts with the gauge at " + std::to_string(state_.GravityGauge);
      }
    }
    if (name == "safe" || name == "out") ++danger_drops;
  }
  void PlayWaveSync(const std::string&) override {}
  void StartMusic(const std::string& path) override { EXPECT_EQ(path.rfind("/tmp/", 0), 0U); }
  void StopMusic() override {}

  void Reseed() override {}
  double Draw() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

  bool Load(std::int32_t&, std::string&) override { return false; }
  void Save(std::int32_t, const std::string&) override {}

  int Pick(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(engine_); }

  int resolutions = 0;
  int turns = 0;  // arrows shown for a gravity other than down: every turn but the one back to down
  int danger_drops = 0;
  std::string fault;  // the first broken invariant seen inside a call, empty while all hold

 private:
  // Plain comparisons rather than an assertion per cell keep the soak fast under the sanitizers.
  void CheckShownBoard(const char* when) {
    if (!fault.empty()) return;
    for (int row = kFieldFirst; row <= kFieldLast; ++row) {
      for (int column = kFieldFirst; column <= kFieldLast; ++column) {
        const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
        if (!(state_.ShownBoard[r][c] == state_.Board[r][c])) {
          fault = std::string("ShownBoard differs from Board after ") + when + " at column " + std::to_string(column) +
                  ", row " + std::to_string(row);
          return;
        }
      }
    }
  }

  const GameState& state_;
  std::mt19937_64 engine_;
  std::array<bool, 3> enabled_{true, false, true};
  std::int32_t interval_ = 0;
};

class GameOverCounter final : public GameEnd {
 public:
  void GameOver() override { ++count; }
  int count = 0;
};

std::string Where(int column, int row) {
  return " at column " + std::to_string(column) + ", row " + std::to_string(row);
}

// The first broken board invariant, or an empty text.
std::string BoardFault(const GameState& s) {
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) {
      const Block& cell = s.Board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      if (cell.Kind < 0 || cell.Kind > 7) return "kind " + std::to_string(cell.Kind) + Where(column, row);
      if (cell.X != 0 || cell.Y != 0) return "a board cell carries a position" + Where(column, row);
      const bool central = row >= 5 && row <= 10 && column >= 5 && column <= 10;
      if (cell.Lock != 0 && !(central && cell.Lock > 0 && cell.Lock <= 2)) {
        return "lock " + std::to_string(cell.Lock) + Where(column, row);
      }
      // Only a drop straight from the spawn cells leaves a block in the wall ring.
      if (IsWall(column, row) && cell.Kind != 0 && !IsSpawnCell(column, row)) return "wall block" + Where(column, row);
    }
  }
  return {};
}

// While a pair falls it stands side by side across gravity, block 1 after block 0, inside the board.
std::string FallingPairFault(const GameState& s) {
  if (s.KeyReady != kTrue) return {};
  const Block& a = s.CurPair[0];
  const Block& b = s.CurPair[1];
  const std::string where = "pair " + std::to_string(a.X) + "," + std::to_string(a.Y) + " kind " +
                            std::to_string(a.Kind) + " and " + std::to_string(b.X) + "," + std::to_string(b.Y) +
                            " kind " + std::to_string(b.Kind);
  for (const Block& block : s.CurPair) {
    if (block.Kind < 1 || block.Kind > 7 || block.X < 0 || block.X > 15 || block.Y < 0 || block.Y > 15) return where;
  }
  const bool side_by_side = kGravity[static_cast<std::size_t>(s.Gravity)].vertical ? a.Y == b.Y && b.X == a.X + 1
                                                                                   : a.X == b.X && b.Y == a.Y + 1;
  return side_by_side ? std::string() : where;
}

TEST(Soak, RandomGamesKeepEveryInvariantAndAllEnd) {
  GameState state;
  CheckingPorts ports(state, 20261213);
  GameOverCounter ended;
  const Ports bundle{ports, ports, ports, ports, ports, ports, ports, ports};
  Lifecycle lifecycle(state, bundle, ports, "/tmp/kavolenz", &ended);
  lifecycle.Load();
  long total_ticks = 0;
  int highest_level = 0;

  for (int game = 0; game < kGames; ++game) {
    ASSERT_TRUE(ports.Enabled(Button::lblStart));
    lifecycle.ClickStart();
    ASSERT_EQ(ports.Interval(), 200);
    std::int32_t points = 0;
    int ticks = 0;
    while (ended.count == game) {
      const int roll = ports.Pick(0, 99);
      if (roll < 70) {
        // The window's timer delivers nothing while the interval is 0.
        if (ports.Interval() != 0) {
          lifecycle.game().GameTick();
          ++ticks;
        }
      } else if (roll < 85) {
        lifecycle.game().HandleKey(keys::kAll[static_cast<std::size_t>(ports.Pick(0, 7))]);
      } else if (roll < 97) {
        lifecycle.game().HandleKey(static_cast<std::int16_t>(ports.Pick(0, 255)));
      } else if (ports.Enabled(Button::lblPause)) {
        lifecycle.ClickPause();
      }
      ASSERT_EQ(ports.fault, "") << "game " << game;
      ASSERT_EQ(BoardFault(state), "") << "game " << game;
      ASSERT_EQ(FallingPairFault(state), "") << "game " << game;
      ASSERT_GE(state.Points, points) << "the score never falls within a game";
      points = state.Points;
      ASSERT_LT(ticks, kMostTicksPerGame) << "game " << game << " does not end";
    }
    total_ticks += ticks;
    highest_level = std::max<int>(highest_level, state.Level);
    ASSERT_EQ(ended.count, game + 1);
    ASSERT_EQ(ports.Interval(), 0);
    ASSERT_EQ(state.SavedInterval, 0);
    ASSERT_EQ(state.KeyReady, kFalse);
    ASSERT_FALSE(ports.Enabled(Button::lblPause));
    ASSERT_EQ(FitHighName(state.HighName), state.HighName);
    ASSERT_GE(state.HighPoint, state.Points);
  }
  // The games must have reached what the invariants are about, or the soak proves little.
  EXPECT_GT(ports.resolutions, kGames);
  EXPECT_GT(ports.turns, 0);
  EXPECT_GT(ports.danger_drops, 0);
  RecordProperty("ticks", std::to_string(total_ticks));
  RecordProperty("turns", std::to_string(ports.turns));
  RecordProperty("danger_drops", std::to_string(ports.danger_drops));
  RecordProperty("highest_level", std::to_string(highest_level));
}

}  // namespace
}  // namespace kvz
