// The heaviest redraw of the field: every one of the 196 cells changes (as at a game over), with the
// window shown so the one repaint really paints, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "game.h"
#include "main_window.h"
#include "null_ports.h"
#include "qt_ports.h"

namespace kvz {
namespace {

class FixedRandom final : public Random {
 public:
  void Reseed() override {}
  double Draw() override { return 0.5; }
};

class NoEnd final : public GameEnd {
 public:
  void GameOver() override {}
};

void BM_RedrawBoardChangingEveryFieldCell(benchmark::State& bench) {
  MainWindow window;
  QtPortSet qt(window, [] {});
  NullPortSet nothing;
  FixedRandom random;
  NoEnd end;
  GameState state;
  Game game(state, qt.With(nothing.sound, nothing.music, random), end);
  window.show();
  QApplication::processEvents();

  for (int row = 1; row <= 14; ++row)
    for (int column = 1; column <= 14; ++column)
      state.Board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].Kind =
          static_cast<std::int16_t>((row * 3 + column) % 8);
  std::int16_t mark = 0;
  for (auto _ : bench) {
    mark = mark == 0 ? std::int16_t{-1} : std::int16_t{0};
    for (int row = 1; row <= 14; ++row)
      for (int column = 1; column <= 14; ++column)
        state.Board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].Mark = mark;
    game.RedrawBoard();
  }
}
BENCHMARK(BM_RedrawBoardChangingEveryFieldCell)->Unit(benchmark::kMicrosecond);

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
