// A new game on the rules alone, for the programs that play many games without the lifecycle (the
// allocation checks and their benchmarks).
#pragma once

#include "game.h"
#include "game_state.h"

namespace kvz::testing {

// Level 1, gravity down, empty gauges, a clear field and the first pair spawned.
inline void StartFreshGame(GameState& state, Game& game) {
  state.Gravity = 0;
  state.Level = 1;
  state.GaugeGain = 20;
  state.GravityGauge = 0;
  state.DangerCount = 0;
  state.FirstSpawn = kTrue;
  game.ClearBoard();
  game.SpawnPair();
}

}  // namespace kvz::testing
