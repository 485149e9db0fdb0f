// The rules: spawning and the tick, the controls, matching and chains, gravity rotation, and the board's redraw.
#pragma once

#include <cstdint>

#include "game_state.h"
#include "ports.h"

namespace kvz {

class Game {
 public:
  // `state` and the ports outlive the game; `ending` is told when a new pair cannot enter.
  Game(GameState& state, const Ports& ports, GameEnd& ending);

  void SpawnPair();
  void GameTick();
  void HandleKey(std::int16_t key_code);

  // Marks every line of three and returns the match count (6 per line).
  std::int16_t FindMatches();
  // Slides loose blocks along `gravity` in 14 sweeps; true when anything moved.
  bool SettleBoard(std::int16_t gravity);
  void ResolveBoard();
  void RotateGravity();

  void ClearBoard();
  void RedrawBoard();
  void DrawNextPair();

  GameState& state() { return state_; }

 private:
  // Both ways a new pair can fail to enter: the tick stops first, then the lifecycle is told.
  void EndGame();
  void ShowPoints();
  // The tick's three parts: the danger counter and its bomb, then either a new pair or a step of the
  // falling one.
  void CountDanger();
  void StepPair();
  // Block `resting` stays where it stepped; the other block runs on along gravity as far as it can.
  void LandPair(int resting);
  void MovePair(int ox, int oy);
  void SwapPair();
  void DropPair();

  GameState& state_;
  Ports ports_;
  GameEnd& ending_;
};

}  // namespace kvz
