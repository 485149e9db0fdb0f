// A demonstration: a script of the driver's language played on a little game of its own, for the How to
// play pages. It has its own state, plays silently unless given a sound, answers its boxes from the script
// and reads and writes no high score, so the player's game and record are never touched.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "game_state.h"
#include "lifecycle.h"
#include "null_ports.h"
#include "ports.h"
#include "score_file.h"
#include "script_ports.h"
#include "script_runner.h"

namespace kvz::script {

class Demonstration final : public Stage, public Window, public Boxes, public ScoreFile {
 public:
  // The field starts empty, drawn on `display`; the script sets up its board and plays from there.
  Demonstration(Display& display, Panel& panel, Sound& sound, std::string script);

  enum class Step {
    kCommand,  // a command ran
    kTick,     // the rules ticked
    kShown,    // the script showed its board ("dump"): a moment for the viewer to look
    kEnd,      // the script is over
  };
  // Plays the next command or tick. Throws ScriptFault.
  Step Next();

  const GameState& state() const { return state_; }

  // Stage
  bool Enabled(Button control) const override;
  std::int32_t Interval() const override { return timer_.Interval(); }
  void SetIntervalQuietly(std::int32_t milliseconds) override { timer_.SetInterval(milliseconds); }
  void AppendDraw(double value) override { random_.Append(value); }
  void SetNextConfirm(bool yes) override { answers_.SetNextConfirm(yes); }
  void SetNextAnswer(std::string answer) override { answers_.SetNextAnswer(std::move(answer)); }
  void Closed() override { ended_ = true; }
  bool Ended() const override { return ended_; }
  void Dump() override;

  // Window: a demonstration has none of its own.
  void CenterOnScreen() override {}
  void FocusGame() override {}
  void Quit() override { ended_ = true; }

  // Boxes: answered from the script, never shown.
  bool AskSure() override { return answers_.TakeConfirm(); }
  std::string AskName(std::string_view) override { return answers_.TakeAnswer(); }
  void ShowSupport() override {}

  // ScoreFile: nothing is kept.
  bool Load(std::int32_t&, std::string&) override { return false; }
  void Save(std::int32_t, const std::string&) override {}

 private:
  // Keeps the enabled state of the buttons the lifecycle sets, passing every call on.
  class ButtonWatch final : public Panel {
   public:
    ButtonWatch(Panel& panel, bool& start_enabled) : panel_(panel), start_enabled_(start_enabled) {}
    void SetCaption(Caption control, std::string_view text) override { panel_.SetCaption(control, text); }
    void SetBarWidth(Bar control, double pixels) override { panel_.SetBarWidth(control, pixels); }
    void SetArrowVisible(std::int16_t gravity, bool visible) override { panel_.SetArrowVisible(gravity, visible); }
    void SetEnabled(Button control, bool enabled) override;

   private:
    Panel& panel_;
    bool& start_enabled_;
  };

  GameState state_;
  bool start_enabled_ = true;
  ButtonWatch panel_;
  NullTimer timer_;
  NullMusic music_;
  QueuedRandom random_;
  ScriptAnswers answers_;
  Lifecycle lifecycle_;
  std::istringstream script_;
  ScriptRunner runner_;
  bool ended_ = false;
  bool shown_ = false;
};

}  // namespace kvz::script
