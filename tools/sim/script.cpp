// The headless driver: the shared script runner on the recording ports, printing the steps' results and dumps.
#include "script.h"

#include <cstdint>
#include <string>

#include "game_state.h"
#include "ini_score_file.h"
#include "lifecycle.h"
#include "recording_ports.h"
#include "script_runner.h"
#include "scripted_host.h"

namespace kvz::sim {

namespace {

// The recording ports, a base of the driver so that they are built before the host that passes calls on
// to them.
struct DriverPorts {
  explicit DriverPorts(std::ostream& out) : ports_(out) {}
  RecordingPorts ports_;
};

// The script's host over the recording ports: every call the rules make is recorded, and the script
// answers it.
class Driver final : private DriverPorts, public script::ScriptedHost {
 public:
  Driver(std::ostream& out, const std::string& program_dir)
      : DriverPorts(out),
        ScriptedHost({.panel = &ports_, .timer = &ports_, .window = &ports_, .boxes = &ports_}),
        out_(out),
        file_(program_dir + "/KvZ.INI"),
        scores_(ports_, file_),
        lifecycle_(state_, PortsWith(ports_, ports_, ports_), scores_, program_dir, &ports_) {}

  script::ScriptTargets targets() { return {state_, lifecycle_, *this}; }

  void Counted(std::int16_t count) override { out_ << "count " << count << '\n'; }
  void Settled(bool moved) override { out_ << "moved " << (moved ? -1 : 0) << '\n'; }
  void Dump() override;

 private:
  std::ostream& out_;
  GameState state_;
  IniScoreFile file_;
  RecordingScoreFile scores_;
  Lifecycle lifecycle_;
};

void Driver::Dump() { WriteDump(out_, state_, Interval()); }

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
