// The life of the window and of each game: load, start, pause, exit, close, game over with the name entry.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game.h"
#include "game_state.h"
#include "media_names.h"
#include "ports.h"
#include "score_file.h"

namespace kvz {

// The songs a game picks from, in list order; each lies beside the program as name + ".mid".
inline constexpr auto kSongs = media::kSongs;

class Lifecycle final : public GameEnd {
 public:
  // `program_dir` is where the sounds and songs lie; `scores` is where the high score is kept.
  // `watcher`, when given, is told first each time a game ends, before any step of the game over runs
  // (the headless driver reports it so).
  Lifecycle(GameState& state, const Ports& ports, ScoreFile& scores, std::string program_dir,
            GameEnd* watcher = nullptr);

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
  void LoadHighScore();
  void SaveHighScore();
  void ShowHighScore(bool trailing_space);

  GameState& state_;
  Ports ports_;
  ScoreFile& scores_;
  std::string program_dir_;
  GameEnd* watcher_;
  Game game_;
};

}  // namespace kvz
