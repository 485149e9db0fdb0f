// The life of the window and of each game: load, start, pause, exit, close, game over with the name entry.
#pragma once

#include <string>

#include "game.h"
#include "game_state.h"
#include "ports.h"
#include "score_file.h"

namespace kvz {

class Lifecycle final : public GameEnd {
 public:
  // `program_dir` is where the sounds and songs lie; `scores` is where the high score is kept.
  Lifecycle(GameState& state, const Ports& ports, ScoreFile& scores, std::string program_dir);

  // The entry points of the window, each run to its end on the one event thread.
  void Load();
  void Close();
  void ClickStart();
  void ClickPause();
  void ClickExit();
  void ClickCopy();

  void NewGame();
  void GameOver() override;

  // The rules, for the window's tick and key-down.
  Game& game() { return game_; }

 private:
  GameState& state_;
  Ports ports_;
  ScoreFile& scores_;
  std::string program_dir_;
  Game game_;
};

}  // namespace kvz
