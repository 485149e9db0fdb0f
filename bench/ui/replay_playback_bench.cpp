// Watching a long replay at "--speed max" on Qt's offscreen platform: a recorded game of over 10,000
// ticks, from the start of the playback to its last tick, with the window shown so every redraw paints.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include "main_window.h"
#include "null_ports.h"
#include "recorded_game.h"
#include "replay_playback.h"

namespace kvz {
namespace {

const testing::RecordedGame& LongGame() {
  // Placed pairs survive long; the window closes after 10,000 ticks, unless the game ends first, when
  // the next seed is tried.
  static const testing::RecordedGame game = [] {
    testing::RecordedGame played;
    for (std::uint64_t seed = 11; played.ticks < 10'000; ++seed)
      played = testing::PlayRecordedGame(seed, 100, 10'000, 1000);
    return played;
  }();
  return game;
}

void BM_PlaybackAtMaxSpeed(benchmark::State& bench) {
  const testing::RecordedGame& game = LongGame();
  long ticks = 0;
  for (auto _ : bench) {
    GameState state;
    MainWindow window;
    NullPortSet nothing;
    ReplayPlayback playback(state, window, nothing.sound, nothing.music, "/nonexistent", game.script,
                            QStringLiteral("long"), 0);
    WirePlayback(window, playback);
    window.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    playback.Start();
    while (playback.playing()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    bench.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    ticks = playback.ticks();
    if (!playback.fault().isEmpty()) bench.SkipWithError(playback.fault().toStdString().c_str());
  }
  bench.counters["ticks"] = static_cast<double>(ticks);
  bench.counters["script_bytes"] = static_cast<double>(game.script.size());
}
BENCHMARK(BM_PlaybackAtMaxSpeed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kvz

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
