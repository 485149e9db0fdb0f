// The rules allocate nothing while a game runs: a counting global operator new watches many ticks.
#include <gtest/gtest.h>

#include "clock_random.h"
#include "counting_new.h"
#include "fresh_game.h"
#include "game.h"
#include "key_codes.h"
#include "null_ports.h"

namespace kvz {
namespace {

class RestartingEnd final : public GameEnd {
 public:
  void GameOver() override { ended = true; }
  bool ended = false;
};

TEST(NoAllocation, ThousandsOfTicksWithLandingsChainsAndTurnsAllocateNothing) {
  NullPortSet null;
  std::uint64_t now = 0;
  ClockRandom random([&now] { return now += 200'000; });
  const Ports ports = null.With(random);
  RestartingEnd ending;
  GameState state;
  Game game(state, ports, ending);

  auto new_game = [&] {
    kvz::testing::StartFreshGame(state, game);
    ending.ended = false;
  };
  new_game();  // warms up anything a first call might set up

  long scored_passes = 0;
  long turns = 0;
  long games = 0;
  const long before = kvz::testing::AllocationCount();
  for (int tick = 0; tick < 20'000; ++tick) {
    if (ending.ended) {
      new_game();
      ++games;
    }
    const std::int32_t points = state.Points;
    const std::int16_t gravity = state.Gravity;
    // Steer a little so pairs land all over the field, and drop often so the board fills and chains.
    if (tick % 3 == 0) game.HandleKey(keys::kArrows[static_cast<std::size_t>((tick / 3) % 4)]);
    game.GameTick();
    if (state.Points != points) ++scored_passes;
    if (state.Gravity != gravity) ++turns;
  }
  const long allocations = kvz::testing::AllocationCount() - before;

  EXPECT_EQ(allocations, 0);
  // The run must actually have reached the code that could allocate.
  EXPECT_GT(scored_passes, 50);
  EXPECT_GT(turns, 5);
  EXPECT_GT(games, 2);
}

}  // namespace
}  // namespace kvz
