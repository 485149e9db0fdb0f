// The window's load, close and buttons, and the start and end of each game.
#include "lifecycle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "high_name.h"

namespace kvz {

namespace {

constexpr std::int32_t kDefaultHighPoint = 65535;
constexpr const char* kDefaultHighName = "KvZ";
constexpr std::int32_t kTickMilliseconds = 200;

}  // namespace

Lifecycle::Lifecycle(GameState& state, const Ports& ports, ScoreFile& scores, std::string program_dir, GameEnd* watcher)
    : state_(state),
      ports_(ports),
      scores_(scores),
      program_dir_(std::move(program_dir)),
      watcher_(watcher),
      game_(state, ports, *this) {}

void Lifecycle::Load() {
  LoadHighScore();
  ports_.window.CenterOnScreen();
  ports_.display.DrawTitle();
  ports_.sound.PlayEffect("Title");
}

void Lifecycle::Close() {
  // A running game ends here without its game over: its score is never compared.
  ports_.music.StopMusic();
  SaveHighScore();
}

void Lifecycle::ClickStart() {
  ports_.window.FocusGame();
  NewGame();
}

void Lifecycle::ClickPause() {
  // Only the tick stops; keys, music and labels stay as they are.
  if (state_.SavedInterval == 0) {
    state_.SavedInterval = static_cast<std::int16_t>(ports_.timer.Interval());
    ports_.timer.SetInterval(0);
  } else {
    ports_.timer.SetInterval(state_.SavedInterval);
    state_.SavedInterval = 0;
  }
}

void Lifecycle::ClickExit() {
  if (!ports_.boxes.AskSure()) return;
  SaveHighScore();
  ports_.window.Quit();
}

void Lifecycle::ClickCopy() { ports_.boxes.ShowSupport(); }

void Lifecycle::NewGame() {
  ports_.panel.SetArrowVisible(state_.Gravity, false);
  state_.Gravity = 0;
  ports_.panel.SetArrowVisible(0, true);
  state_.FirstSpawn = kTrue;
  state_.Points = 0;
  ports_.panel.SetCaption(Caption::lblPoints, "0 ");
  state_.GravityGauge = 0;
  state_.DangerCount = 0;
  ports_.panel.SetBarWidth(Bar::shpG, kEmptyBar);
  ports_.panel.SetBarWidth(Bar::shpD, kEmptyBar);
  state_.Level = 1;
  state_.GaugeGain = 20;
  game_.ClearBoard();
  game_.SpawnPair();
  ports_.timer.SetInterval(kTickMilliseconds);

  ports_.random.Reseed();
  const auto song = static_cast<std::size_t>(std::floor(ports_.random.Draw() * static_cast<double>(kSongs.size())));
  // A generator that returned 1.0 would index past the list; the last song stands in.
  ports_.music.StartMusic(program_dir_ + "/" + std::string(kSongs[std::min(song, kSongs.size() - 1)]) + ".mid");

  ports_.panel.SetEnabled(Button::lblStart, false);
  ports_.panel.SetEnabled(Button::lblPause, true);
  ports_.panel.SetEnabled(Button::lblExit, false);
}

void Lifecycle::GameOver() {
  if (watcher_ != nullptr) watcher_->GameOver();
  ports_.music.StopMusic();
  for (std::size_t row = kFieldFirst; row <= kFieldLast; ++row) {
    for (std::size_t column = kFieldFirst; column <= kFieldLast; ++column) state_.Board[row][column].Mark = kTrue;
  }
  game_.RedrawBoard();
  // The path has no extension: which file answers to "bomb" is the sound port's business.
  ports_.sound.PlayWaveSync(program_dir_ + "/bomb");
  ports_.display.DrawGameOverText();
  ports_.sound.PlayEffect("gameover");
  const bool new_record = state_.Points > state_.HighPoint;
  if (new_record) {
    state_.HighName = FitHighName(ports_.boxes.AskName(state_.HighName));
    state_.HighPoint = state_.Points;
    ShowHighScore(false);
  }
  ports_.panel.SetEnabled(Button::lblStart, true);
  ports_.panel.SetEnabled(Button::lblPause, false);
  ports_.panel.SetEnabled(Button::lblExit, true);
  state_.KeyReady = kFalse;
  // Saved at once: a record kept in memory until the program ends would be lost to a kill or a power cut.
  if (new_record) SaveHighScore();
}

void Lifecycle::LoadHighScore() {
  if (!scores_.Load(state_.HighPoint, state_.HighName)) {
    state_.HighPoint = kDefaultHighPoint;
    state_.HighName = kDefaultHighName;
    // Only the defaults show the number with a space after it.
    ShowHighScore(true);
    return;
  }
  ShowHighScore(false);
}

void Lifecycle::SaveHighScore() { scores_.Save(state_.HighPoint, state_.HighName); }

void Lifecycle::ShowHighScore(bool trailing_space) {
  ports_.panel.SetCaption(Caption::lblHighIndex, "High Score(" + state_.HighName + "):");
  ports_.panel.SetCaption(Caption::lblHighPoint, std::to_string(state_.HighPoint) + (trailing_space ? " " : ""));
}

}  // namespace kvz
