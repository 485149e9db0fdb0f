// Every window-level variable of the game, at its exact width. One instance lives for the whole program.
#pragma once

#include <cstdint>
#include <string>

#include "block.h"

namespace kvz {

// A gravity gauge at or above this turns gravity a quarter turn.
inline constexpr std::int16_t kGaugeFull = 100;

struct GameState {
  std::int16_t KeyReady = kFalse;
  Grid ShownBoard{};
  Grid Board{};
  std::int16_t Gravity = 0;
  Pair CurPair{};
  Pair NextPair{};
  std::int16_t Landed = kFalse;
  std::int16_t GravityGauge = 0;
  std::int16_t GaugeGain = 0;
  std::int16_t Level = 0;
  std::int16_t DangerCount = 0;
  std::int16_t FirstSpawn = kFalse;
  std::int16_t SavedInterval = 0;
  std::int32_t Points = 0;
  std::int32_t HighPoint = 0;
  // Exactly three characters (UTF-8 text, so possibly more bytes); three spaces until the file is read.
  std::string HighName = "   ";
};

}  // namespace kvz
