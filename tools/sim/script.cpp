// The headless driver: the shared script runner on the text ports, printing the steps' results and dumps.
#include "script.h"

#include <cstdint>

#include "game_state.h"
#include "headless_ports.h"
#include "ini_score_file.h"
#include "lifecycle.h"
#include "script_runner.h"

namespace kvz::sim {

namespace {

char KindCharacter(std::int16_t kind) { return kind == 0 ? '.' : static_cast<char>('0' + kind); }

class Driver final : public script::Stage {
 public:
  Driver(std::ostream& out, const std::string& program_dir)
      : out_(out),
        display_(out),
        panel_(out),
        timer_(out),
        window_(out),
        boxes_(out),
        sound_(out),
        music_(out),
        file_(program_dir + "/KvZ.INI"),
        scores_(out, file_),
        game_end_(out),
        lifecycle_(state_, Ports{display_, panel_, timer_, window_, boxes_, sound_, music_, random_}, scores_,
                   program_dir, &game_end_) {}

  script::Cast cast() { return {state_, lifecycle_, random_, boxes_, *this}; }

  bool Enabled(Button control) const override { return panel_.Enabled(control); }
  std::int32_t Interval() const override { return timer_.Interval(); }
  void SetIntervalQuietly(std::int32_t milliseconds) override { timer_.SetQuietly(milliseconds); }
  void Closed() override { window_.Quit(); }   // the window is gone: the program ends
  bool Ended() const override { return window_.ended(); }
  void Counted(std::int16_t count) override { out_ << "count " << count << '\n'; }
  void Settled(bool moved) override { out_ << "moved " << (moved ? -1 : 0) << '\n'; }
  void Dump() override;

 private:
  void DumpGrid(const char* title, char (*cell)(const Block&));

  std::ostream& out_;
  GameState state_;
  TextDisplay display_;
  TextPanel panel_;
  TextTimer timer_;
  TextWindow window_;
  ScriptedBoxes boxes_;
  TextSound sound_;
  TextMusic music_;
  QueuedRandom random_;
  IniScoreFile file_;
  TextScoreFile scores_;
  TextGameEnd game_end_;
  Lifecycle lifecycle_;
};

void Driver::DumpGrid(const char* title, char (*cell)(const Block&)) {
  out_ << title << '\n';
  for (const auto& row : state_.Board) {
    std::string text;
    for (const Block& block : row) text.push_back(cell(block));
    out_ << text << '\n';
  }
}

void Driver::Dump() {
  const GameState& s = state_;
  out_ << "state Gravity=" << s.Gravity << " Level=" << s.Level << " GaugeGain=" << s.GaugeGain
       << " GravityGauge=" << s.GravityGauge << " DangerCount=" << s.DangerCount << " Points=" << s.Points
       << " HighPoint=" << s.HighPoint << " HighName=\"" << s.HighName << "\" KeyReady=" << s.KeyReady
       << " Landed=" << s.Landed << " FirstSpawn=" << s.FirstSpawn << " SavedInterval=" << s.SavedInterval
       << " Interval=" << timer_.Interval() << '\n';
  out_ << "pair " << s.CurPair[0].X << ' ' << s.CurPair[0].Y << ' ' << s.CurPair[0].Kind << ' '
       << s.CurPair[1].X << ' ' << s.CurPair[1].Y << ' ' << s.CurPair[1].Kind << '\n';
  out_ << "nextpair " << s.NextPair[0].Kind << ' ' << s.NextPair[1].Kind << '\n';
  DumpGrid("kinds", [](const Block& b) { return KindCharacter(b.Kind); });
  // A lock above 9 cannot arise in play; it shows as its last digit.
  DumpGrid("locks", [](const Block& b) { return b.Lock == 0 ? '.' : static_cast<char>('0' + (b.Lock % 10 + 10) % 10); });
  DumpGrid("marks", [](const Block& b) { return b.Mark == -1 ? 'x' : '.'; });
}

}  // namespace

int RunScript(std::istream& script, std::ostream& out, std::ostream& err, const std::string& program_dir) {
  Driver driver(out, program_dir);
  script::ScriptRunner runner(script, driver.cast());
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
