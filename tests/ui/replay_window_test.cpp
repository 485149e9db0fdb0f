// Replays watched in the real window as fast as it repaints: every golden script that starts a game and a
// few recorded random games. At the end each field cell on screen must show the tile of the driver's final
// board, and the score label the driver's last score caption.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "null_ports.h"
#include "recorded_game.h"
#include "replay_playback.h"
#include "rig.h"
#include "script.h"
#include "temp_dir.h"
#include "tiles.h"

namespace kvz::test {
namespace {

namespace fs = std::filesystem;

struct ReplayCase {
  std::string name;
  std::string script;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ReplayCase> Cases() {
  std::vector<ReplayCase> cases;
  for (const auto& entry : fs::directory_iterator(KVZ_GOLDEN_DIR)) {
    if (entry.path().extension() != ".sim") continue;
    std::string script = ReadAll(entry.path());
    if (("\n" + script).find("\nstart\n") == std::string::npos) continue;
    std::string name = entry.path().stem().string();
    std::replace(name.begin(), name.end(), '-', '_');
    cases.push_back({"golden_" + name, std::move(script)});
  }
  std::sort(cases.begin(), cases.end(), [](const ReplayCase& a, const ReplayCase& b) { return a.name < b.name; });
  // Seed 2 is played well up to level 3 and beats its high score; the others are short random games.
  cases.push_back({"recorded_level_3", testing::PlayRecordedGame(2, 100, 0, 3).script});
  cases.push_back({"recorded_random", testing::PlayRecordedGame(5, 100).script});
  cases.push_back({"recorded_closed", testing::PlayRecordedGame(9, 65535, 90).script});
  return cases;
}

// The driver's final board and score caption for `script`: a dump goes in before each line that can end
// the program, and at the end, so the last dump printed is the final state.
struct DriverEnd {
  std::array<std::string, 16> kinds, locks, marks;
  std::string points_caption;
};

DriverEnd RunDriver(const std::string& script) {
  std::istringstream lines(script);
  std::string with_dumps, line;
  while (std::getline(lines, line)) {
    if (line == "exit" || line == "close") with_dumps += "dump\n";
    with_dumps += line + "\n";
  }
  with_dumps += "dump\n";
  const kvz::testing::TempDir dir;
  std::istringstream in(with_dumps);
  std::ostringstream out, err;
  EXPECT_EQ(sim::RunScript(in, out, err, dir.path()), 0) << err.str();

  DriverEnd end;
  std::istringstream printed(out.str());
  std::array<std::string, 16>* grid = nullptr;
  int row = 16;
  while (std::getline(printed, line)) {
    if (row < 16) {
      (*grid)[static_cast<std::size_t>(row++)] = line;
    } else if (line == "kinds" || line == "locks" || line == "marks") {
      grid = line == "kinds" ? &end.kinds : line == "locks" ? &end.locks : &end.marks;
      row = 0;
    } else if (line.starts_with("caption lblPoints \"")) {
      end.points_caption = line.substr(19, line.size() - 20);
    }
  }
  return end;
}

int Differences(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return differing;
}

class ReplayInTheWindow : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayInTheWindow, ShowsTheDriversFinalBoardAndScore) {
  const std::string& script = GetParam().script;
  ASSERT_FALSE(replay::CheckReplay(script)) << "the case itself is no valid replay";
  const DriverEnd expected = RunDriver(script);

  GameState state;
  MainWindow window;
  NullSound sound;
  NullMusic music;
  ReplayPlayback playback(state, window, sound, music, "/nonexistent/kavolenz", script,
                          QString::fromStdString(GetParam().name), 0);
  WirePlayback(window, playback);
  playback.Start();
  window.show();
  QElapsedTimer clock;
  clock.start();
  while (playback.playing() && clock.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_FALSE(playback.playing()) << "the playback did not end";
  ASSERT_TRUE(playback.fault().isEmpty()) << playback.fault().toStdString();

  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const bool game_over_text = expected.marks[1][1] == 'x';
  std::vector<std::string_view> names{"BG_1"};
  for (std::int16_t kind = 1; kind <= 7; ++kind) {
    names.push_back(TileName(kind, false));
    names.push_back(TileName(kind, true));
  }
  for (std::size_t row = 1; row <= 14; ++row) {
    for (std::size_t column = 1; column <= 14; ++column) {
      Block block;
      const char kind = expected.kinds[row][column];
      const char lock = expected.locks[row][column];
      block.Kind = static_cast<std::int16_t>(kind == '.' ? 0 : kind - '0');
      block.Lock = static_cast<std::int16_t>(lock == '.' ? 0 : lock - '0');
      block.Mark = static_cast<std::int16_t>(expected.marks[row][column] == 'x' ? kTrue : 0);
      const std::string_view want = CellTileName(block);

      const QImage cell = shot.copy(32 * static_cast<int>(column), 32 * static_cast<int>(row), 32, 32);
      std::string_view best;
      int fewest = 32 * 32 + 1;
      for (std::string_view name : names) {
        const auto at = TileSheetCell(name);
        const int differing = Differences(cell, window.picImage.copy(32 * at.column, 32 * at.row, 32, 32));
        if (differing < fewest) {
          fewest = differing;
          best = name;
        }
      }
      EXPECT_EQ(best, want) << "cell " << column << "," << row;
      // Only the "GameOver" text, across rows 5 to 9, may cover part of a cell.
      if (!(game_over_text && row >= 5 && row <= 9)) {
        EXPECT_EQ(fewest, 0) << "cell " << column << "," << row;
      }
    }
  }
  EXPECT_EQ(window.lblPoints->caption().toStdString(), expected.points_caption);
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayInTheWindow, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ReplayCase>& test) { return test.param.name; });

TEST(ReplayPlaybackFault, ADrawTheFileDoesNotSupplyStopsThePlaybackWithABoxNamingTheLine) {
  GameState state;
  MainWindow window;
  NullSound sound;
  NullMusic music;
  // Four draws for the opening pairs; the song's draw is missing.
  ReplayPlayback playback(state, window, sound, music, "/nonexistent/kavolenz",
                          "set HighPoint 10\nrandom 0 0.3 0.5 0.8\nstart\ntick 3\n", QStringLiteral("short.kvz"), 0);
  WirePlayback(window, playback);
  playback.Start();
  window.show();
  QElapsedTimer clock;
  clock.start();
  while (playback.playing() && clock.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(playback.playing());
  EXPECT_EQ(playback.fault().toStdString(), "The replay short.kvz stops at line 3: a draw from an empty random queue");
  auto* box = window.findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), playback.fault());
  box->close();
  EXPECT_EQ(playback.ticks(), 0);
}

// Crafted replays that once held the window for minutes: however much a file asks for between two ticks,
// each step of the playback returns to the event loop after a bounded amount of work, so the close box
// stops the playback at once, long before the file is through.
struct HeavyReplay {
  const char* name;
  std::string script;
};

std::string Repeated(const std::string& line, int times) {
  std::string text;
  text.reserve(line.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST(ReplayPlaybackBound, EveryStepReturnsToTheEventLoopAfterBoundedWorkAndTheCloseBoxActsAtOnce) {
  const HeavyReplay cases[] = {
      {"100,000 rotate lines without a tick", Repeated("rotate\n", 100'000)},
      {"eight million blank and comment lines", Repeated("\n# nothing\n", 4'000'000) + "rotate\n"},
      {"draws of one kind, so the game never ends, then a huge tick",
       "set HighPoint 5\n" + Repeated("random " + Repeated("0 ", 4000) + "\n", 400) + "start\ntick 80000000\n"},
  };
  for (const HeavyReplay& c : cases) {
    SCOPED_TRACE(c.name);
    GameState state;
    MainWindow window;
    NullSound sound;
    NullMusic music;
    ReplayPlayback playback(state, window, sound, music, "/nonexistent/kavolenz", c.script, QStringLiteral("heavy.kvz"),
                            0);
    WirePlayback(window, playback);
    playback.Start();
    window.show();
    for (int turn = 0; turn < 40 && playback.playing(); ++turn) QCoreApplication::processEvents();
    ASSERT_TRUE(playback.playing()) << playback.fault().toStdString();
    EXPECT_GE(playback.steps(), 10) << "the event loop turned without the playback";
    EXPECT_LE(playback.most_commands_in_a_step(), ReplayPlayback::kMostCommandsPerStep);
    window.close();
    EXPECT_FALSE(playback.playing()) << "the close did not stop the playback";
    const long ticks = playback.ticks();
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(playback.ticks(), ticks) << "the playback went on after the close";
  }
}

// The golden pause and resume up to its second pause: a replay that ends on a paused game.
std::string PausedGame() {
  const std::string script = ReadAll(fs::path(KVZ_GOLDEN_DIR) / "pause-resume.sim");
  const auto second_pause = script.find("\npause\n", script.find("\npause\n") + 1);
  EXPECT_NE(second_pause, std::string::npos);
  const auto third_pause = script.find("\npause\n", second_pause + 1);
  EXPECT_NE(third_pause, std::string::npos);
  return script.substr(0, third_pause + 7);
}

// Watch again starts a new playback on the same window and the program's one state, maybe while the last
// one is midway through its game with START greyed, or ended on a paused game: the new playback must still
// deliver its START and play the whole game as a first watch does.
TEST(ReplayWatchedAgain, PlaysTheWholeGameAgainWhereverTheLastPlaybackLeftIt) {
  struct Case {
    const char* what;
    std::string script;
    long first_ticks;  // where the first playback is stopped
  };
  const Case cases[] = {
      {"stopped mid-game", testing::PlayRecordedGame(5, 100).script, 10},
      {"ended while the game is paused", PausedGame(), std::numeric_limits<long>::max()},
  };
  NullSound sound;
  NullMusic music;
  struct Run {
    long ticks = 0;
    std::int32_t points = 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto play = [&](GameState& state, MainWindow& window, long most_ticks) {
      ReplayPlayback playback(state, window, sound, music, "/nonexistent/kavolenz", c.script,
                              QStringLiteral("again.kvz"), 0);
      WirePlayback(window, playback);
      playback.Start();
      QElapsedTimer clock;
      clock.start();
      // One turn of the event loop at a time: a step plays at most one tick.
      while (playback.playing() && playback.ticks() < most_ticks && clock.elapsed() < 60'000)
        QCoreApplication::processEvents();
      playback.Stop();
      EXPECT_TRUE(playback.fault().isEmpty()) << playback.fault().toStdString();
      return Run{playback.ticks(), state.Points};
    };

    GameState fresh_state;
    MainWindow fresh_window;
    const Run whole = play(fresh_state, fresh_window, std::numeric_limits<long>::max());
    ASSERT_GT(whole.ticks, 0);

    GameState state;
    MainWindow window;
    window.show();
    play(state, window, c.first_ticks);
    ASSERT_FALSE(window.lblStart->isEnabled()) << "the first playback did not leave a game under way";
    const Run again = play(state, window, std::numeric_limits<long>::max());
    EXPECT_EQ(again.ticks, whole.ticks);
    EXPECT_EQ(again.points, whole.points);
  }
}

}  // namespace
}  // namespace kvz::test
