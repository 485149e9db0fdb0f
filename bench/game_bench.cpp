// Costs of the rules: a plain tick, a full-board match search, the heaviest landing found, allocations.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "clock_random.h"
#include "counting_new.h"
#include "fresh_game.h"
#include "game.h"
#include "key_codes.h"
#include "null_ports.h"

namespace kvz {
namespace {

class CountingDisplay final : public Display {
 public:
  void DrawTile(std::string_view, std::int16_t, std::int16_t) override {}
  void RefreshAfterClear() override {}
  void RefreshAfterRedraw(int) override { ++redraws; }
  void DrawNextPair(const Pair&, std::int16_t) override {}
  void DrawTitle() override {}
  void DrawGameOverText() override {}
  long redraws = 0;
};

class IgnoredEnd final : public GameEnd {
 public:
  void GameOver() override { ended = true; }
  bool ended = false;
};

// A small deterministic source for building boards; the game's own generator is not involved.
std::uint64_t NextBits(std::uint64_t& seed) {
  seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  return seed >> 33;
}

// Do-nothing ports around one game.
struct Rig {
  Rig() : random([this] { return now += 200'000; }) {}
  CountingDisplay display;
  NullPortSet null;
  std::uint64_t now = 0;
  ClockRandom random;
  Ports ports{display, null.panel, null.timer, null.window, null.boxes, null.sound, null.music, random};
  IgnoredEnd ending;
  GameState state;
  Game game{state, ports, ending};
};

void FillField(GameState& state, std::uint64_t seed, int kinds) {
  for (int row = kFieldFirst; row <= kFieldLast; ++row)
    for (int column = kFieldFirst; column <= kFieldLast; ++column)
      state.Board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].Kind =
          static_cast<std::int16_t>(NextBits(seed) % static_cast<std::uint64_t>(kinds) + 1);
}

void BM_GameTickWithoutLanding(benchmark::State& bench) {
  Rig rig;
  GameState& s = rig.state;
  s.Level = 1;
  s.GaugeGain = 20;
  // A half-full field, so the redraw compares real contents; columns 7 and 8 stay free for the pair.
  FillField(s, 7, 7);
  for (int row = kFieldFirst; row <= 7; ++row)
    for (auto& cell : s.Board[static_cast<std::size_t>(row)]) cell.Kind = 0;
  for (int row = kFieldFirst; row <= kFieldLast; ++row) {
    s.Board[static_cast<std::size_t>(row)][7].Kind = 0;
    s.Board[static_cast<std::size_t>(row)][8].Kind = 0;
  }
  s.ShownBoard = s.Board;
  s.CurPair[0] = Block{7, 1, 2, 0, 0};
  s.CurPair[1] = Block{8, 1, 3, 0, 0};
  for (auto _ : bench) {
    // Put the pair back on row 1 (a handful of stores) so every tick is a plain step.
    s.Board[static_cast<std::size_t>(s.CurPair[0].Y)][7].Kind = 0;
    s.Board[static_cast<std::size_t>(s.CurPair[1].Y)][8].Kind = 0;
    s.CurPair[0].Y = 1;
    s.CurPair[1].Y = 1;
    s.Board[1][7].Kind = 2;
    s.Board[1][8].Kind = 3;
    s.DangerCount = 0;
    rig.game.GameTick();
    benchmark::DoNotOptimize(s.Board);
  }
  if (s.Landed == kTrue) bench.SkipWithError("the pair landed");
}
BENCHMARK(BM_GameTickWithoutLanding);

void BM_FindMatchesFullBoard(benchmark::State& bench) {
  Rig rig;
  FillField(rig.state, 11, 7);
  std::int16_t count = 0;
  for (auto _ : bench) {
    count = rig.game.FindMatches();
    benchmark::DoNotOptimize(count);
  }
  bench.counters["matches"] = count;
}
BENCHMARK(BM_FindMatchesFullBoard);

// A full field with only the pair's two landing cells free, the pair about to land on the next tick.
void PrepareLanding(GameState& s, std::uint64_t seed) {
  s = GameState{};
  s.Level = 1;
  s.GaugeGain = 20;
  s.GravityGauge = 98;    // a legal gauge just short of a turn, so the chain turns gravity early
  FillField(s, seed, 6);  // six kinds chained longest among the kinds tried
  s.Board[1][7].Kind = 0;
  s.Board[1][8].Kind = 0;
  s.ShownBoard = s.Board;
  s.CurPair[0] = Block{7, 0, 1, 0, 0};
  s.CurPair[1] = Block{8, 0, 2, 0, 0};
}

struct Heaviest {
  std::uint64_t seed = 0;
  long redraws = 0;
  std::int16_t level = 0;
  std::int16_t gravity = 0;
};

// Searches a range of seeds for the landing that redraws most often: the longest chains and most turns.
Heaviest FindHeaviestLanding() {
  Heaviest best;
  Rig rig;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    PrepareLanding(rig.state, seed);
    rig.display.redraws = 0;
    rig.game.GameTick();
    if (rig.display.redraws > best.redraws) {
      best = Heaviest{seed, rig.display.redraws, rig.state.Level, rig.state.Gravity};
    }
  }
  return best;
}

void BM_WorstLanding(benchmark::State& bench) {
  static const Heaviest heaviest = FindHeaviestLanding();
  Rig rig;
  PrepareLanding(rig.state, heaviest.seed);
  const GameState start = rig.state;
  for (auto _ : bench) {
    rig.state = start;  // a 2 KB copy, small beside the resolution
    rig.game.GameTick();
    benchmark::DoNotOptimize(rig.state.Points);
  }
  bench.counters["redraws"] = static_cast<double>(heaviest.redraws);
  bench.counters["turns"] = static_cast<double>((heaviest.level - 1) * 4 + heaviest.gravity);
}
BENCHMARK(BM_WorstLanding)->Unit(benchmark::kMicrosecond);

void BM_AllocationsPerTick(benchmark::State& bench) {
  Rig rig;
  auto new_game = [&] {
    kvz::testing::StartFreshGame(rig.state, rig.game);
    rig.ending.ended = false;
  };
  new_game();
  long ticks = 0;
  const long before = kvz::testing::AllocationCount();
  for (auto _ : bench) {
    if (rig.ending.ended) new_game();
    if (ticks % 3 == 0) rig.game.HandleKey(keys::kArrows[static_cast<std::size_t>((ticks / 3) % 4)]);
    rig.game.GameTick();
    ++ticks;
  }
  bench.counters["allocs_per_tick"] =
      static_cast<double>(kvz::testing::AllocationCount() - before) / static_cast<double>(ticks > 0 ? ticks : 1);
}
BENCHMARK(BM_AllocationsPerTick);

}  // namespace
}  // namespace kvz

BENCHMARK_MAIN();
