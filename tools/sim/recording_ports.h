// Every port at once, writing each call as one line in call order: the driver prints these lines, and the
// tests compare them. A new port method is recorded here and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ports.h"
#include "score_file.h"
#include "scripted_host.h"

namespace kvz::sim {

class RecordingPorts : public Display,
                       public Panel,
                       public Timer,
                       public Window,
                       public Boxes,
                       public Sound,
                       public Music,
                       public Random,
                       public GameEnd {
 public:
  // Lines go into `log`.
  RecordingPorts() = default;
  // Lines go to `out` as they happen, interleaved with whatever else the caller writes there.
  explicit RecordingPorts(std::ostream& out) : out_(&out) {}

  void DrawTile(std::string_view name, std::int16_t column, std::int16_t row) override;
  void RefreshAfterClear() override;
  void RefreshAfterRedraw(int cells_drawn) override;
  void DrawNextPair(const Pair& next, std::int16_t gravity) override;
  void DrawTitle() override;
  void DrawGameOverText() override;

  void SetCaption(Caption control, std::string_view text) override;
  void SetBarWidth(Bar control, double pixels) override;
  void SetArrowVisible(std::int16_t gravity, bool visible) override;
  void SetEnabled(Button control, bool enabled) override;

  void SetInterval(std::int32_t milliseconds) override;
  std::int32_t Interval() const override { return host_.Interval(); }

  void CenterOnScreen() override;
  void FocusGame() override;
  void Quit() override;

  bool AskSure() override;
  std::string AskName(std::string_view default_text) override;
  void ShowSupport() override;

  void PlayEffect(std::string_view name) override;
  void PlayWaveSync(const std::string& path) override;
  void StartMusic(const std::string& path) override;
  void StopMusic() override;

  void Reseed() override;
  double Draw() override;

  void GameOver() override;

  // Set-up that is no call of the game and records nothing: the draws, the answers and the interval a
  // script would give, kept as a script's host keeps them.
  void SetIntervalQuietly(std::int32_t milliseconds) { host_.SetIntervalQuietly(milliseconds); }
  void AppendDraw(double value) { host_.AppendDraw(value); }
  // Answers the next "Sure?" and the next name entry, once each; after that No and an empty name.
  void SetNextConfirm(bool yes) { host_.SetNextConfirm(yes); }
  void SetNextAnswer(std::string answer) { host_.SetNextAnswer(std::move(answer)); }

  // Whether a click on the label would be delivered now.
  bool Enabled(Button control) const { return host_.Enabled(control); }
  bool ended() const { return host_.Ended(); }
  // The gravity of the last preview drawn; its line leaves it out.
  std::int16_t next_gravity() const { return next_gravity_; }

  // The lines recorded so far, when no stream was given.
  std::vector<std::string> log;
  // Also record what the driver leaves out: every tile copied (a redraw's line counts them), centring the
  // window, the support box and reseeding.
  bool record_everything = false;
  // What Draw returns once the queue is empty; without it an empty queue throws script::EmptyRandomQueue.
  std::optional<double> draw_when_empty;

  // Records one line; for wrappers of other interfaces such as RecordingScoreFile.
  void Record(std::string line);

  // The log without the tile lines, which a test of call order rarely wants.
  std::vector<std::string> Calls() const;

 private:
  std::ostream* out_ = nullptr;
  // Records nothing itself: every call reaches it after its line is recorded.
  script::ScriptedHost host_;
  std::int16_t next_gravity_ = -1;
};

// A real score file that also records each save.
class RecordingScoreFile final : public ScoreFile {
 public:
  RecordingScoreFile(RecordingPorts& log, ScoreFile& file) : log_(log), file_(file) {}
  bool Load(std::int32_t& high_point, std::string& high_name) override { return file_.Load(high_point, high_name); }
  void Save(std::int32_t high_point, const std::string& high_name) override;

 private:
  RecordingPorts& log_;
  ScoreFile& file_;
};

// The last part of a path, after its final "/".
std::string_view FileName(std::string_view path);
// A bar width as the driver prints it: whole numbers without a point, else the shortest exact decimal.
std::string FormatWidth(double pixels);

}  // namespace kvz::sim
