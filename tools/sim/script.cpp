// The headless driver: the shared script runner on the recording ports, printing the steps' results and dumps.
#include "script.h"

#include <cstdint>
#include <string>
#include <utility>

#include "game_state.h"
#include "ini_score_file.h"
#include "lifecycle.h"
#include "recording_ports.h"
#include "script_runner.h"

namespace kvz::sim {

namespace {

class Driver final : public script::Stage {
 public:
  Driver(std::ostream& out, const std::string& program_dir)
      : out_(out),
        ports_(out),
        file_(program_dir + "/KvZ.INI"),
        scores_(ports_, file_),
        lifecycle_(state_, Ports{ports_, ports_, ports_, ports_, ports_, ports_, ports_, ports_}, scores_, program_dir,
                   &ports_) {}

  script::ScriptTargets targets() { return {state_, lifecycle_, *this}; }

  bool Enabled(Button control) const override { return ports_.Enabled(control); }
  std::int32_t Interval() const override { return ports_.Interval(); }
  void SetIntervalQuietly(std::int32_t milliseconds) override { ports_.SetIntervalQuietly(milliseconds); }
  void AppendDraw(double value) override { ports_.AppendDraw(value); }
  void SetNextConfirm(bool yes) override { ports_.SetNextConfirm(yes); }
  void SetNextAnswer(std::string answer) override { ports_.SetNextAnswer(std::move(answer)); }
  void Closed() override { ports_.Quit(); }  // the window is gone: the program ends
  bool Ended() const override { return ports_.ended(); }
  void Counted(std::int16_t count) override { out_ << "count " << count << '\n'; }
  void Settled(bool moved) override { out_ << "moved " << (moved ? -1 : 0) << '\n'; }
  void Dump() override;

 private:
  std::ostream& out_;
  GameState state_;
  RecordingPorts ports_;
  IniScoreFile file_;
  RecordingScoreFile scores_;
  Lifecycle lifecycle_;
};

void Driver::Dump() { WriteDump(out_, state_, ports_.Interval()); }

}  // namespace

int RunScript(std::istream& script, std::ostream& out, std::ostream& err, const std::string& program_dir) {
  Driver driver(out, program_dir);
  script::ScriptRunner runner(script, driver.targets());
  try {
    script::RunToEnd(runner);
  } catch (const script::ScriptFault& fault) {
    out.flush();
    err << "kavolenz-sim: line " << fault.line() << ": " << fault.what() << '\n';
    return fault.status();
  }
  out.flush();
  return 0;
}

}  // namespace kvz::sim

namespace kvz::sim {

namespace {

char KindCharacter(std::int16_t kind) { return kind == 0 ? '.' : static_cast<char>('0' + kind); }

void WriteGrid(std::ostream& out, const GameState& state, const char* title, char (*cell)(const Block&)) {
  out << title << '\n';
  for (const auto& row : state.Board) {
    std::string text;
    for (const Block& block : row) text.push_back(cell(block));
    out << text << '\n';
  }
}

}  // namespace

void WriteDump(std::ostream& out, const GameState& s, std::int32_t interval) {
  out << "state Gravity=" << s.Gravity << " Level=" << s.Level << " GaugeGain=" << s.GaugeGain
      << " GravityGauge=" << s.GravityGauge << " DangerCount=" << s.DangerCount << " Points=" << s.Points
      << " HighPoint=" << s.HighPoint << " HighName=\"" << s.HighName << "\" KeyReady=" << s.KeyReady
      << " Landed=" << s.Landed << " FirstSpawn=" << s.FirstSpawn << " SavedInterval=" << s.SavedInterval
      << " Interval=" << interval << '\n';
  out << "pair " << s.CurPair[0].X << ' ' << s.CurPair[0].Y << ' ' << s.CurPair[0].Kind << ' ' << s.CurPair[1].X << ' '
      << s.CurPair[1].Y << ' ' << s.CurPair[1].Kind << '\n';
  out << "nextpair " << s.NextPair[0].Kind << ' ' << s.NextPair[1].Kind << '\n';
  WriteGrid(out, s, "kinds", [](const Block& b) { return KindCharacter(b.Kind); });
  // A lock above 9 cannot arise in play; it shows as its last digit.
  WriteGrid(out, s, "locks",
            [](const Block& b) { return b.Lock == 0 ? '.' : static_cast<char>('0' + (b.Lock % 10 + 10) % 10); });
  WriteGrid(out, s, "marks", [](const Block& b) { return b.Mark == -1 ? 'x' : '.'; });
}

}  // namespace kvz::sim
