// Stand-ins for the window, the sounds, the music and the random generator that write one line per call.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "ports.h"
#include "score_file.h"
#include "script_ports.h"

namespace kvz::sim {

// The script's own stand-ins, under the names the driver's tests know.
using script::EmptyRandomQueue;
using script::QueuedRandom;

class TextDisplay final : public Display {
 public:
  explicit TextDisplay(std::ostream& out) : out_(out) {}
  void DrawTile(std::string_view, std::int16_t, std::int16_t) override {}
  void RefreshAfterClear() override;
  void RefreshAfterRedraw(int cells_drawn) override;
  void DrawNextPair(const Pair& next, std::int16_t gravity) override;
  void DrawTitle() override;
  void DrawGameOverText() override;

 private:
  std::ostream& out_;
};

class TextPanel final : public Panel {
 public:
  explicit TextPanel(std::ostream& out) : out_(out) {}
  void SetCaption(Caption control, std::string_view text) override;
  void SetBarWidth(Bar control, double pixels) override;
  void SetArrowVisible(std::int16_t gravity, bool visible) override;
  void SetEnabled(Button control, bool enabled) override;
  // Whether a click on the label would be delivered now.
  bool Enabled(Button control) const { return enabled_[static_cast<std::size_t>(control)]; }

 private:
  std::ostream& out_;
  // The window's layout: START and EXIT enabled, PAUSE disabled.
  std::array<bool, 3> enabled_{true, false, true};
};

class TextTimer final : public Timer {
 public:
  explicit TextTimer(std::ostream& out) : out_(out) {}
  void SetInterval(std::int32_t milliseconds) override;
  std::int32_t Interval() const override { return interval_; }
  // A script's own setting, which is no call of the game and prints nothing.
  void SetQuietly(std::int32_t milliseconds) { interval_ = milliseconds; }

 private:
  std::ostream& out_;
  std::int32_t interval_ = 0;
};

class TextWindow final : public Window {
 public:
  explicit TextWindow(std::ostream& out) : out_(out) {}
  void CenterOnScreen() override {}
  void FocusGame() override;
  void Quit() override;
  bool ended() const { return ended_; }

 private:
  std::ostream& out_;
  bool ended_ = false;
};

// Answers each box with what the script set up for it, once; then empty and No again.
class ScriptedBoxes final : public Boxes, public script::ScriptAnswers {
 public:
  explicit ScriptedBoxes(std::ostream& out) : out_(out) {}
  bool AskSure() override;
  std::string AskName(std::string_view default_text) override;
  void ShowSupport() override {}

 private:
  std::ostream& out_;
};

class TextSound final : public Sound {
 public:
  explicit TextSound(std::ostream& out) : out_(out) {}
  void PlayEffect(std::string_view name) override;
  void PlayWaveSync(const std::string& path) override;

 private:
  std::ostream& out_;
};

class TextMusic final : public Music {
 public:
  explicit TextMusic(std::ostream& out) : out_(out) {}
  void StartMusic(const std::string& path) override;
  void StopMusic() override;

 private:
  std::ostream& out_;
};

// The real file, reporting each save.
class TextScoreFile final : public ScoreFile {
 public:
  TextScoreFile(std::ostream& out, ScoreFile& file) : out_(out), file_(file) {}
  bool Load(std::int32_t& high_point, std::string& high_name) override { return file_.Load(high_point, high_name); }
  void Save(std::int32_t high_point, const std::string& high_name) override;

 private:
  std::ostream& out_;
  ScoreFile& file_;
};

// Reports that a game over has begun; its steps follow as their own lines.
class TextGameEnd final : public GameEnd {
 public:
  explicit TextGameEnd(std::ostream& out) : out_(out) {}
  void GameOver() override { out_ << "gameover\n"; }

 private:
  std::ostream& out_;
};

// The last part of a path, after its final "/".
std::string_view FileName(std::string_view path);
// A bar width as the driver prints it: whole numbers without a point, else the shortest exact decimal.
std::string FormatWidth(double pixels);

}  // namespace kvz::sim
