// The host a script plays on: whatever plays one (the replay check, the window's playback, the driver, the
// How to play demonstrations) lets the script answer what the rules ask of their surroundings. The draws
// come from the script's random queue, the boxes from its answers, a click is delivered only while its
// button is enabled, and the program's end is kept; the rest is passed on to be shown or recorded.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "null_ports.h"
#include "ports.h"
#include "script_runner.h"

namespace kvz::script {

// What a host passes the rules' calls on to, each left out being nothing. Whatever these return is not
// used: the host answers from the script.
struct Surroundings {
  Panel* panel = nullptr;
  Timer* timer = nullptr;
  Window* window = nullptr;
  Boxes* boxes = nullptr;
};

class ScriptedHost : public Stage, public Panel, public Timer, public Window, public Boxes, public Random {
 public:
  explicit ScriptedHost(Surroundings shown = {});

  // The ports a lifecycle plays a script on: this host, with what draws, sounds and plays the music.
  Ports PortsWith(Display& display, Sound& sound, Music& music) {
    return Ports{display, *this, *this, *this, *this, sound, music, *this};
  }

  // The draws queued and not yet taken.
  std::size_t draws_left() const { return draws_.size(); }

  // Stage
  bool Enabled(Button control) const override { return enabled_[static_cast<std::size_t>(control)]; }
  std::int32_t Interval() const override { return interval_; }
  void SetIntervalQuietly(std::int32_t milliseconds) override { interval_ = milliseconds; }
  void AppendDraw(double value) override { draws_.push_back(value); }
  void SetNextConfirm(bool yes) override { confirm_ = yes; }
  void SetNextAnswer(std::string answer) override { answer_ = std::move(answer); }
  // The window closed: the program ends as it does when EXIT is answered Yes.
  void Closed() override { Quit(); }
  bool Ended() const override { return ended_; }

  // Panel: the buttons' states are kept from the lifecycle's calls, as the window keeps its labels'.
  void SetCaption(Caption control, std::string_view text) override { panel_.SetCaption(control, text); }
  void SetBarWidth(Bar control, double pixels) override { panel_.SetBarWidth(control, pixels); }
  void SetArrowVisible(std::int16_t gravity, bool visible) override { panel_.SetArrowVisible(gravity, visible); }
  void SetEnabled(Button control, bool enabled) override;

  // Timer
  void SetInterval(std::int32_t milliseconds) override;

  // Window
  void CenterOnScreen() override { window_.CenterOnScreen(); }
  void FocusGame() override { window_.FocusGame(); }
  void Quit() override;

  // Boxes: each answer the script gave is used once; then No and an empty name.
  bool AskSure() override;
  std::string AskName(std::string_view default_text) override;
  void ShowSupport() override { boxes_.ShowSupport(); }

  // Random: the script's values in order; a reseed takes none. Throws EmptyRandomQueue when none is left.
  void Reseed() override {}
  double Draw() override;

 private:
  // What stands in for each surrounding left out.
  NullPortSet nothing_;
  Panel& panel_;
  Timer& timer_;
  Window& window_;
  Boxes& boxes_;

  // The window's layout: START and EXIT enabled, PAUSE disabled.
  std::array<bool, 3> enabled_{true, false, true};
  std::int32_t interval_ = 0;
  std::deque<double> draws_;
  bool confirm_ = false;
  std::string answer_;
  bool ended_ = false;
};

}  // namespace kvz::script
