// Watching a replay in the real window: the script plays through the real rules and lifecycle on the
// window's own drawing and panel and the real sound, one tick per step of the playback's own timer. The
// boxes are answered from the script; no score file is read or written and nothing is recorded.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "game_state.h"
#include "lifecycle.h"
#include "main_window.h"
#include "qt_ports.h"
#include "replay_file.h"
#include "script_runner.h"
#include "scripted_host.h"

namespace kvz {

class ReplayPlayback final : public ScoreFile {
 public:
  // A step of the playback ends at its tick, or sooner once it has run this many commands or this many
  // milliseconds, and goes on as soon as the event loop has turned: the close box and the signals are
  // heard at once whatever a file holds between two ticks. A recorded game has a handful of commands
  // between two ticks.
  static constexpr int kMostCommandsPerStep = 64;
  static constexpr int kMostStepMs = 10;

  // `state` is the program's one game state; `name` is how messages call the file; `interval` the milliseconds between
  // ticks (0: as fast as the window repaints).
  ReplayPlayback(GameState& state, MainWindow& window, Sound& sound, Music& music, const std::string& program_dir,
                 std::string script, QString name, int interval);

  // Shows the title as the window's load does (unless the script loads the window itself) and starts
  // the ticks. The file was checked beforehand, so a fault here is a surprise, shown in a box.
  void Start();
  // Stops the playback before its end; the board stays as it is.
  void Stop();
  bool playing() const { return steps_.isActive(); }
  // Holds the ticks, and the music with them, until Resume, which starts again the song the replayed game
  // was playing; harmless once the playback has ended.
  void Pause();
  void Resume();
  bool paused() const { return paused_; }
  // Whether the script has played to its end.
  bool replay_ended() const { return replay_ended_; }
  // Milliseconds between the ticks from now on (0: as fast as the window repaints).
  void SetInterval(int interval) { steps_.setInterval(interval); }
  // Called once when the script has played to its end.
  void OnReplayEnd(std::function<void()> replay_end) { on_replay_end_ = std::move(replay_end); }
  // What stopped the playback before its end, empty if nothing did.
  const QString& fault() const { return fault_; }
  // Ticks played so far.
  long ticks() const { return ticks_; }
  // Steps taken so far, and the most commands (ticks included) one of them ran.
  long steps() const { return steps_taken_; }
  int most_commands_in_a_step() const { return most_commands_; }

  // ScoreFile: the high score the replay was recorded against stands in for the file.
  bool Load(std::int32_t& high_point, std::string& high_name) override;
  void Save(std::int32_t, const std::string&) override {}

 private:
  void Step();

  // The window as the replayed game sees it: it may be centred, and it stays open when that game ends.
  class Centring final : public Window {
   public:
    explicit Centring(MainWindow& window) : window_(window) {}
    void CenterOnScreen() override { window_.CentreOnScreen(); }
    void FocusGame() override {}
    void Quit() override {}

   private:
    MainWindow& window_;
  };

  // The music as the replayed game asks for it, remembering the song it left playing so that a pause of the
  // playback can hush it and bring the same song back.
  class SongMemory final : public Music {
   public:
    explicit SongMemory(Music& music) : music_(music) {}
    void StartMusic(const std::string& path) override {
      song_ = path;
      music_.StartMusic(path);
    }
    void StopMusic() override {
      song_.clear();
      music_.StopMusic();
    }
    void Hush() { music_.StopMusic(); }
    void Again() {
      if (!song_.empty()) music_.StartMusic(song_);
    }

   private:
    Music& music_;
    std::string song_;
  };

  MainWindow& window_;
  SongMemory music_;
  QString name_;
  replay::ScriptOpening opening_;
  GameState& state_;
  QtDisplay display_;
  QtPanel panel_;
  Centring centring_;
  // Ticks come from the playback's own timer, so the game's timer is the host's, which only keeps its
  // interval; the boxes are answered from the script, never shown.
  script::ScriptedHost host_;
  Lifecycle lifecycle_;
  std::istringstream script_;
  script::ScriptRunner runner_;
  QTimer steps_;
  // The rest of a step cut short, at once rather than a tick later.
  QTimer rest_of_step_;
  bool paused_ = false;
  bool replay_ended_ = false;
  std::function<void()> on_replay_end_;
  long ticks_ = 0;
  long steps_taken_ = 0;
  int most_commands_ = 0;
  QString fault_;
};

// Routes the window's events to a playback: the player's keys and clicks are ignored, EXIT closes the
// window, and closing it stops the playback.
void WirePlayback(MainWindow& window, ReplayPlayback& playback);

}  // namespace kvz
