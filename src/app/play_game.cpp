// Builds the game, its records and its menus on the shared window, in the order of their members.
#include "play_game.h"

#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>

#include "wiring.h"

namespace kvz {
namespace {

// The time of day in microseconds: what seeds the blocks' order.
std::uint64_t MicrosecondsOfDay() {
  // The remainder keeps the seed below 86,400,000,000, one day's microseconds, so only the time of
  // day seeds the order.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  return static_cast<std::uint64_t>(micros % (86'400LL * 1'000'000LL));
}

}  // namespace

// Initializers run in the members' declaration order, and each uses only members declared before
// it: ports, for one, needs recorded_boxes, tallied_sound and recorded_random already built.
PlayedGame::PlayedGame(WindowWithSound& shell)
    : qt(shell.window),
      random(MicrosecondsOfDay),
      score_place(ScoreFileLocation(shell.program_dir, shell.layout.installed)),
      scores(score_place.path, score_place.read_fallback),
      shelf(replay::ReplayFolder(), std::cerr,
            [this, &shell](const std::function<void()>& keep) {
              // The shelf's work is handed to scores.WhileHoldingRecord together with the shared
              // state's high point and name.
              return scores.WhileHoldingRecord(shell.state.HighPoint, shell.state.HighName, keep);
            }),
      best_games(best::BestGamesFolder(), std::cerr),
      tallied_sound(shell.sound, shell.state),
      best_keeper(shelf, best_games, shell.state, tallied_sound),
      recorder(shell.state, best_keeper),
      recorded_random(random, recorder),
      recorded_boxes(qt.boxes, recorder),
      ports(qt.With(recorded_boxes, tallied_sound, shell.music, recorded_random)),
      lifecycle(shell.state, ports, scores, shell.layout.data_dir, &recorder) {
  // Wired last, once lifecycle and recorder exist, so the window's events reach a fully built
  // game.
  WireWindow(shell.window, qt.timer, lifecycle, &recorder);
}

// Built after PlayedGame, so the menus' callbacks can use game.shelf, game.qt.timer and
// game.best_keeper.
GameMenus::GameMenus(WindowWithSound& window_with_sound, PlayedGame& played)
    : shell(window_with_sound),
      game(played),
      pauser(shell.window, game.qt.timer),
      options(shell.window, {shell.music, shell.sound, shell.scale, game.qt.timer, &pauser}, shell.settings.in_force(),
              [this](const SettingsEdit& edit) {
                // A refused change is only reported on stderr, prefixed with the settings file's
                // path.
                if (const std::string problem = shell.settings.Change(edit); !problem.empty())
                  std::cerr << "kavolenz: " << shell.settings_path << ": " << problem << "\n";
              }),
      watch_hooks{[this] { pauser.PauseForGood(); },
                  [this] {
                    return WatchArguments(shell.settings.in_force().music, shell.settings.in_force().effects,
                                          shell.scale.factor());
                  },
                  [this] { return shell.window.frameGeometry(); }},
      commands(shell.window, [this] { OpenHowToPlay(); }) {
  AddReplayItems(options, shell.program.string(), game.shelf.LastPath(), game.shelf.RecordPath(), watch_hooks);
  options.AddItem(
      QStringLiteral("&Best games…"), [this] { OpenBestGames(); }, QKeySequence(Qt::CTRL | Qt::Key_B));
  // The running game stays paused while the options menu is shown.
  pauser.HoldWhileShown(options.menu());
  // The keyboard's commands, their menu section and the panel's tooltips.
  AddCommandItems(options, commands, shell.window);
  SetPanelTips(shell.window);
}

void GameMenus::OpenBestGames() {
  // Built on the first open only; later opens reuse the same window, so the pauser registers it
  // just once.
  if (!best_window) {
    best_window = std::make_unique<BestGamesWindow>(
        shell.window, game.best_games, [this] { return game.best_keeper.last_entry(); },
        [this, program = shell.program.string()](const std::string& file) {
          WatchReplay(&shell.window, program, file, watch_hooks);
        });
    pauser.HoldWhileShown(*best_window);
  }
  best_window->Open();
}

void GameMenus::OpenHowToPlay() {
  if (!how_to_play) {
    how_to_play = std::make_unique<HowToPlay>(shell.window);
    pauser.HoldWhileShown(*how_to_play);
  }
  how_to_play->Open();
}

// Members are initialized as declared, shell then game then menus, so game can take shell and
// menus can take both.
GameRun::GameRun(int& argc, char** argv, const CommandLine& command_line)
    : shell(argc, argv, command_line, false), game(shell), menus(shell, game) {}

int GameRun::Run() {
  // The game is loaded before the window is shown, so its first paint already shows the loaded
  // game.
  game.lifecycle.Load();
  return shell.ShowAndRun();
}

int RunGame(int& argc, char** argv, const CommandLine& command_line) {
  GameRun run(argc, argv, command_line);
  return run.Run();
}

}  // namespace kvz
