// The recorder's cost: a tick of a running game with and without recording, and allocations per tick.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "clock_random.h"
#include "counting_new.h"
#include "fresh_game.h"
#include "game.h"
#include "key_codes.h"
#include "null_ports.h"
#include "recorder.h"

namespace kvz {
namespace {

class DiscardingSink final : public replay::ReplaySink {
 public:
  void StoreReplay(std::string_view, std::string_view, bool) override {}
};

// One game after another on do-nothing ports, each recorded as the window records it.
struct RecordedRig {
  RecordedRig() : inner_random([this] { return now += 200'000; }) {}
  NullPortSet null;
  std::uint64_t now = 0;
  ClockRandom inner_random;
  GameState state;
  DiscardingSink sink;
  replay::Recorder recorder{state, sink};
  replay::RecordedRandom random{inner_random, recorder};
  replay::RecordedBoxes boxes{null.boxes, recorder};
  Game game{state, Ports{null.display, null.panel, null.timer, null.window, boxes, null.sound, null.music, random},
            recorder};
  long tick = 0;

  void NewGame() {
    kvz::testing::StartFreshGame(state, game);
    null.timer.SetInterval(200);
  }

  // A steered tick, as a player plays: a key every third tick, so pairs land all over and chain.
  // A game over stops the timer; the next game starts at once.
  void StartIfOver(bool recording) {
    if (null.timer.Interval() != 0) return;
    if (recording) {
      recorder.Record(replay::Entry::kStart, 0, [this] { NewGame(); });
    } else {
      NewGame();
    }
  }

  void Tick(bool recording) {
    StartIfOver(recording);
    ++tick;
    if (tick % 3 == 0) {
      const std::int16_t key = keys::kArrows[static_cast<std::size_t>((tick / 3) % 4)];
      if (recording) {
        recorder.Record(replay::Entry::kKey, key, [&] { game.HandleKey(key); });
      } else {
        game.HandleKey(key);
      }
    }
    if (recording) {
      recorder.Record(replay::Entry::kTick, 0, [this] { game.GameTick(); });
    } else {
      game.GameTick();
    }
  }
};

void BM_SteeredTick(benchmark::State& bench) {
  RecordedRig rig;
  const bool recording = bench.range(0) != 0;
  for (auto _ : bench) rig.Tick(recording);
  bench.SetLabel(recording ? "recorded" : "plain");
}
BENCHMARK(BM_SteeredTick)->Arg(0)->Arg(1);

// The recorder alone, around an event that does nothing: a tick, and a key with the draws of a new pair.
void BM_RecorderAlone(benchmark::State& bench) {
  GameState state;
  DiscardingSink sink;
  replay::Recorder recorder(state, sink);
  recorder.Record(replay::Entry::kStart, 0, [] {});
  const bool key = bench.range(0) != 0;
  long events = 0;
  for (auto _ : bench) {
    if (key) {
      recorder.Record(replay::Entry::kKey, keys::kLeft, [&recorder] {
        recorder.Drew(0.123456789012345);
        recorder.Drew(0.987654321098765);
      });
    } else {
      recorder.Record(replay::Entry::kTick, 0, [] {});
    }
    // A new game now and then keeps the buffer within its reservation, as a game of a few hours does.
    if (++events % 10'000 == 0) {
      recorder.GameOver();
      recorder.Record(replay::Entry::kTick, 0, [] {});
      recorder.Record(replay::Entry::kStart, 0, [] {});
    }
  }
  bench.SetLabel(key ? "key with two draws" : "tick");
}
BENCHMARK(BM_RecorderAlone)->Arg(0)->Arg(1);

void BM_AllocationsPerRecordedTick(benchmark::State& bench) {
  RecordedRig rig;
  long ticks = 0;
  long allocations = 0;
  for (auto _ : bench) {
    // The START click reserves the buffer: that is a click, not a tick.
    rig.StartIfOver(true);
    const long before = kvz::testing::AllocationCount();
    rig.Tick(true);
    // The tick that ends a game writes the replay once; that is the end of a game, not a tick of one.
    if (rig.recorder.recording()) {
      allocations += kvz::testing::AllocationCount() - before;
      ++ticks;
    }
  }
  bench.counters["allocations_per_tick"] =
      static_cast<double>(allocations) / static_cast<double>(ticks > 0 ? ticks : 1);
}
BENCHMARK(BM_AllocationsPerRecordedTick);

}  // namespace
}  // namespace kvz

BENCHMARK_MAIN();
