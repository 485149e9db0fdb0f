// The Music and Sound effects options as ports wrapped around the real ones: the rules and the
// lifecycle call them exactly as before, and what is switched off simply never reaches the device.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ports.h"

namespace kvz {

// Effects off: every request, the waiting one included, returns at once without a sound.
class SwitchableSound final : public Sound {
 public:
  SwitchableSound(Sound& inner, bool on) : inner_(inner), on_(on) {}
  void PlayEffect(std::string_view name) override {
    if (on_) inner_.PlayEffect(name);
  }
  void PlayWaveSync(const std::string& path) override {
    if (on_) inner_.PlayWaveSync(path);
  }
  void SetOn(bool on) { on_ = on; }
  bool on() const { return on_; }

 private:
  Sound& inner_;
  bool on_;
};

// Music off: the song playing stops at once and no new one starts. A game is running from its song's
// start to its stop, so turning the music on again during a game starts that game's song afresh.
class SwitchableMusic final : public Music {
 public:
  SwitchableMusic(Music& inner, bool on) : inner_(inner), on_(on) {}
  void StartMusic(const std::string& path) override {
    song_ = path;
    game_running_ = true;
    if (on_game_) on_game_(true);
    if (on_) inner_.StartMusic(path);
  }
  // Passed on whatever the switch says: stopping is harmless when nothing plays.
  void StopMusic() override {
    game_running_ = false;
    inner_.StopMusic();
    if (on_game_) on_game_(false);
  }
  // Told when a game's song is asked for (true) and stopped (false), whether the music is on or off.
  void OnGame(std::function<void(bool running)> on_game) { on_game_ = std::move(on_game); }
  void SetOn(bool on) {
    if (on == on_) return;
    on_ = on;
    if (!game_running_) return;
    if (on_)
      inner_.StartMusic(song_);
    else
      inner_.StopMusic();
  }
  bool on() const { return on_; }

 private:
  Music& inner_;
  bool on_;
  bool game_running_ = false;
  std::string song_;
  std::function<void(bool)> on_game_;
};

}  // namespace kvz
