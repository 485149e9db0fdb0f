// Measures the game pad on the real window: plays whole games with SDL's virtual pad and reports the
// time from a pad press to the repaint of the field it caused; or sits on the title screen, with or
// without a pad, and reports the CPU time the process used.
//
//   kvz_pad_play latency [SAMPLES] [SHOT_DIR]   (a display: Xvfb with QT_QPA_PLATFORM=xcb, or offscreen)
//   kvz_pad_play idle SECONDS pad|nopad
#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "clock_random.h"
#include "game_state.h"
#include "lifecycle.h"
#include "main_window.h"
#include "null_ports.h"
#include "pad_driver.h"
#include "qt_ports.h"
#include "score_file.h"
#include "sdl_game_pads.h"
#include "virtual_pad.h"
#include "wiring.h"

namespace {

using Clock = std::chrono::steady_clock;

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Notes the first paint of the field after each press.
class PaintWatch final : public QObject {
 public:
  Clock::time_point pressed{};
  Clock::time_point painted{};
  bool waiting = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (waiting && event->type() == QEvent::Paint) {
      painted = Clock::now();
      waiting = false;
    }
    return false;
  }
};

struct Game {
  kvz::GameState state;
  kvz::MainWindow window;
  kvz::QtPortSet qt{window, [] {}};
  kvz::NullPortSet nothing;
  kvz::ClockRandom random{[] { return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()); }};
  kvz::NullScoreFile scores;
  kvz::Ports ports = qt.With(nothing.sound, nothing.music, random);
  kvz::Lifecycle life{state, ports, scores, "/nonexistent"};
  Game() {
    kvz::WireWindow(window, qt.timer, life);
    life.Load();
    window.show();
  }
};

void Press(kvz::test::VirtualPad& pad, SDL_GameControllerButton button, int hold_ms = 30) {
  pad.Button(button, true);
  Wait(hold_ms);
  pad.Button(button, false);
  Wait(20);
}

int Latency(int samples, const std::string& shots) {
  auto pads = kvz::SdlGamePads::Open("");
  if (!pads) return 1;
  Game game;
  kvz::test::VirtualPad pad;
  kvz::PadDriver driver(game.window, *pads);
  PaintWatch watch;
  game.window.picGame->canvas()->installEventFilter(&watch);
  std::mt19937 generator(12345);
  std::vector<double> latencies;
  int games = 0;
  int shot = 0;
  auto save = [&](const char* what) {
    if (!shots.empty())
      game.window.grab().save(QString::fromStdString(shots + "/" + std::to_string(shot++) + "-" + what + ".png"));
  };
  Wait(500);
  save("title");
  while (static_cast<int>(latencies.size()) < samples && games < 20) {
    Press(pad, SDL_CONTROLLER_BUTTON_START);  // S T A R T
    ++games;
    Wait(250);  // the first tick steps the pair off its spawn cells, where it cannot move
    int drops = 0;
    while (game.window.lblPause->isEnabled() && static_cast<int>(latencies.size()) < samples) {
      // Across gravity, a few cells one way or the other; each move shows at the next tick.
      const std::int16_t g = game.state.Gravity;
      const bool vertical = g == 0 || g == 2;
      const int moves = static_cast<int>(generator() % 5) - 2;
      for (int i = 0; i < std::abs(moves); ++i)
        Press(pad, vertical ? (moves < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
                            : (moves < 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN));
      Wait(50);
      if (!game.window.lblPause->isEnabled()) break;
      // Paused, so no tick repaints the field and the only repaint is the drop's.
      Press(pad, SDL_CONTROLLER_BUTTON_START);
      Wait(static_cast<int>(generator() % 30));
      const SDL_GameControllerButton along[4] = {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                 SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
      const bool ready = game.state.KeyReady != 0;
      watch.waiting = true;
      watch.pressed = Clock::now();
      pad.Button(along[game.state.Gravity], true);
      Wait(80);
      pad.Button(along[game.state.Gravity], false);
      if (ready && !watch.waiting)
        latencies.push_back(std::chrono::duration<double, std::milli>(watch.painted - watch.pressed).count());
      watch.waiting = false;
      if (++drops == 12) save("playing");
      Wait(20);
      // Resume: the next tick brings the next pair, the one after steps it into the field.
      Press(pad, SDL_CONTROLLER_BUTTON_START);
      Wait(450);
    }
    // The game over runs its steps; no score here beats the default high score, so no name is asked.
    for (int i = 0; i < 50 && !game.window.lblStart->isEnabled(); ++i) Wait(20);
    save("game-over");
  }
  std::sort(latencies.begin(), latencies.end());
  if (latencies.empty()) return 1;
  const auto at = [&](double q) {
    return latencies[static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1))];
  };
  std::printf("pad press to field repaint over %zu drops in %d games: median %.1f ms, p90 %.1f ms, max %.1f ms\n",
              latencies.size(), games, at(0.5), at(0.9), latencies.back());
  return 0;
}

int Idle(int seconds, bool with_pad) {
  auto pads = kvz::SdlGamePads::Open("");
  if (!pads) return 1;
  Game game;
  std::unique_ptr<kvz::test::VirtualPad> pad;
  if (with_pad) pad = std::make_unique<kvz::test::VirtualPad>();
  kvz::PadDriver driver(game.window, *pads);
  Wait(2000);
  const double cpu_before = CpuSeconds();
  const auto wall_before = Clock::now();
  Wait(seconds * 1000);
  const double cpu = CpuSeconds() - cpu_before;
  const double wall = std::chrono::duration<double>(Clock::now() - wall_before).count();
  std::printf("title screen, %s: %.3f s CPU in %.1f s = %.3f %% of a core (pads connected: %d)\n",
              with_pad ? "one pad" : "no pad", cpu, wall, 100.0 * cpu / wall, pads->connected());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "latency") return Latency(argc > 2 ? std::atoi(argv[2]) : 60, argc > 3 ? argv[3] : "");
  if (mode == "idle" && argc > 3) return Idle(std::atoi(argv[2]), std::string(argv[3]) == "pad");
  std::fprintf(stderr, "usage: %s latency [SAMPLES] [SHOT_DIR] | idle SECONDS pad|nopad\n", argv[0]);
  return 2;
}
