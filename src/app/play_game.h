// Playing the game: the shared window and sound plus the ports, the rules' lifecycle, the score file, the
// replays and best games that every game leaves, and the menus. Members are declared in the order they must
// live: each is built after the ones it uses and goes before them.
#pragma once

#include <memory>

#include "best_games_file.h"
#include "best_games_window.h"
#include "clock_random.h"
#include "command_line.h"
#include "game_pauser.h"
#include "game_tally.h"
#include "how_to_play.h"
#include "ini_score_file.h"
#include "keyboard_commands.h"
#include "lifecycle.h"
#include "options_menu.h"
#include "ports.h"
#include "qt_ports.h"
#include "recorder.h"
#include "replay_menu.h"
#include "replay_shelf.h"
#include "window_with_sound.h"

namespace kvz {

// The rules at work in the window: its ports, the score file and what records each game. Wired to the
// window's buttons once built, before any menu connects to the window.
struct PlayedGame {
  explicit PlayedGame(WindowWithSound& shell);
  PlayedGame(const PlayedGame&) = delete;
  PlayedGame& operator=(const PlayedGame&) = delete;

  QtPortSet qt;
  ClockRandom random;
  const ScoreFilePlace score_place;
  IniScoreFile scores;
  // Every game is recorded from START to its end and kept as a replay; "record.kvz" only while this game's
  // record is the one in the score file; the best ten keep theirs too.
  replay::ReplayShelf shelf;
  best::BestGamesFile best_games;
  best::TallyingSound tallied_sound;
  best::BestGamesKeeper best_keeper;
  replay::Recorder recorder;
  replay::RecordedRandom recorded_random;
  replay::RecordedBoxes recorded_boxes;
  const Ports ports;
  Lifecycle lifecycle;
};

// The options menu, the windows it opens and the keyboard's commands. Every window of ours holds a running
// game paused while it is open.
struct GameMenus {
  GameMenus(WindowWithSound& window_with_sound, PlayedGame& played);
  GameMenus(const GameMenus&) = delete;
  GameMenus& operator=(const GameMenus&) = delete;

  void OpenBestGames();
  void OpenHowToPlay();

  WindowWithSound& shell;
  PlayedGame& game;
  GamePauser pauser;
  OptionsMenu options;
  // A replay opened from the menu or the best games pauses the game being played, and plays with this run's
  // sound and size, beside the game's window.
  const WatchHooks watch_hooks;
  // Best games and How to play are built on their first open: their widgets cost the start tens of
  // milliseconds, and most runs never open them.
  std::unique_ptr<BestGamesWindow> best_window;
  std::unique_ptr<HowToPlay> how_to_play;
  KeyboardCommands commands;
};

struct GameRun {
  GameRun(int& argc, char** argv, const CommandLine& command_line);

  // Loads the game into the window, shows it and runs until the program ends; returns the exit status.
  int Run();

  WindowWithSound shell;
  PlayedGame game;
  GameMenus menus;
};

// Plays the game with the options of `command_line`; returns the exit status.
int RunGame(int& argc, char** argv, const CommandLine& command_line);

}  // namespace kvz
