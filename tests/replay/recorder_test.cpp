// Recorded games played back through the driver, the recorder's text, its cost per tick, and where
// replays are kept.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "clock_random.h"
#include "counting_new.h"
#include "fresh_game.h"
#include "game.h"
#include "ini_score_file.h"
#include "key_codes.h"
#include "null_ports.h"
#include "recorded_game.h"
#include "recorder.h"
#include "replay_file.h"
#include "replay_shelf.h"
#include "script.h"
#include "temp_dir.h"

namespace kvz {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DriverRun {
  int status;
  std::string out;
  std::string err;
};

DriverRun RunDriver(const std::string& script) {
  TempDir dir;
  std::istringstream in(script);
  std::ostringstream out;
  std::ostringstream err;
  const int status = sim::RunScript(in, out, err, dir.path());
  return {status, out.str(), err.str()};
}

TEST(Replay, RandomWholeGamesPlayedBackThroughTheDriverPrintTheSameEventsAndEndInTheSameDump) {
  std::int16_t highest_level = 0;
  bool named_at_level_3 = false;
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    // A low high score is beaten, so the game over asks for a name; the default one is not.
    const std::int32_t high_point = seed % 2 == 0 ? 100 : 65535;
    // A few games are played well enough to reach later levels.
    const testing::RecordedGame game = testing::PlayRecordedGame(seed, high_point, 0, seed <= 3 ? 3 : 0);
    const DriverRun run = RunDriver(game.script);
    ASSERT_EQ(run.status, 0) << "seed " << seed << ": " << run.err;
    ASSERT_EQ(run.out, game.events) << "seed " << seed << "\n" << game.script;
    EXPECT_NE(game.events.find("gameover\n"), std::string::npos);
    EXPECT_EQ(game.new_high_score, game.name_asked);
    highest_level = std::max(highest_level, game.level);
    named_at_level_3 = named_at_level_3 || (game.name_asked && game.level >= 3);
  }
  // The games must reach what the replay has to carry: later levels' kinds, a name entry.
  EXPECT_GE(highest_level, 3);
  EXPECT_TRUE(named_at_level_3);
}

TEST(Replay, AGameClosedMidwayPlaysBackToTheSameStateAndCloses) {
  for (long close_after : {1, 40, 150}) {
    const testing::RecordedGame game = testing::PlayRecordedGame(99, 100, close_after);
    ASSERT_EQ(game.events.find("gameover"), std::string::npos) << "the game ended before the close";
    const DriverRun run = RunDriver(game.script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, game.events) << game.script;
    EXPECT_TRUE(game.events.ends_with("music-stop\nsave\nquit\n"));
    EXPECT_TRUE(game.script.ends_with("dump\nclose\n"));
  }
}

TEST(Replay, TheScriptStartsWithItsHeaderAndTheHighScoreAndCodesTickRuns) {
  const testing::RecordedGame game = testing::PlayRecordedGame(7, 100);
  std::istringstream lines(game.script);
  std::string header, high_point, high_name;
  std::getline(lines, header);
  std::getline(lines, high_point);
  std::getline(lines, high_name);
  EXPECT_TRUE(header.starts_with("# KavolenZ 0.202 replay, recorded 20")) << header;
  const auto final_score = game.events.substr(game.events.rfind("Points=") + 7);
  EXPECT_TRUE(header.ends_with(" UTC, final score " + final_score.substr(0, final_score.find(' ')))) << header;
  EXPECT_EQ(high_point, "set HighPoint 100");
  EXPECT_EQ(high_name, "highname \"Ann\"");
  std::string line, previous;
  bool long_run = false;
  while (std::getline(lines, line)) {
    EXPECT_FALSE(line.starts_with("tick") && previous.starts_with("tick")) << "two tick lines in a row";
    if (line.starts_with("tick ") && std::stoi(line.substr(5)) > 1) long_run = true;
    previous = line;
  }
  EXPECT_TRUE(long_run);
  EXPECT_EQ(previous, "dump");
}

// Returns the given values in turn.
class ListedRandom final : public Random {
 public:
  explicit ListedRandom(std::vector<double> values) : values_(std::move(values)) {}
  void Reseed() override {}
  double Draw() override { return values_[next_++ % values_.size()]; }

 private:
  std::vector<double> values_;
  std::size_t next_ = 0;
};

TEST(Replay, EveryDrawIsWrittenSoItReadsBackToTheSameBits) {
  const std::vector<double> draws{0.1,      std::nextafter(0.5, 0.0), 1e-300, 5e-324, std::nextafter(1.0, 0.0), 0.0,
                                  1.0 / 3.0};
  GameState state;
  testing::MemorySink sink;
  replay::Recorder recorder(state, sink);
  ListedRandom inner(draws);
  replay::RecordedRandom random(inner, recorder);
  recorder.Record(replay::Entry::kStart, 0, [&] {
    for (std::size_t i = 0; i < draws.size(); ++i) random.Draw();
  });
  const std::string_view body = recorder.body();
  const auto line_start = body.find("random ");
  ASSERT_NE(line_start, std::string_view::npos) << body;
  std::istringstream words(std::string(body.substr(line_start + 7, body.find('\n', line_start) - line_start - 7)));
  for (double expected : draws) {
    std::string word;
    ASSERT_TRUE(words >> word);
    double read = -1;
    std::from_chars(word.data(), word.data() + word.size(), read);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << word;
  }
  // The driver takes them as they are written.
  const DriverRun run =
      RunDriver(std::string(body.substr(line_start, body.find('\n', line_start) - line_start)) + "\n");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Replay, RecordingAddsNoAllocationToTicksAndKeys) {
  NullPortSet null;
  std::uint64_t now = 0;
  ClockRandom inner_random([&now] { return now += 200'000; });
  GameState state;
  testing::MemorySink sink;
  replay::Recorder recorder(state, sink);
  replay::RecordedRandom random(inner_random, recorder);
  replay::RecordedBoxes boxes(null.boxes, recorder);
  const Ports ports{null.display, null.panel, null.timer, null.window, boxes, null.sound, null.music, random};
  Game game(state, ports, recorder);

  const auto new_game = [&] { kvz::testing::StartFreshGame(state, game); };
  long allocations = 0;
  long recorded_ticks = 0;
  int games = 0;
  for (int tick = 0; tick < 20'000; ++tick) {
    if (!recorder.recording()) {
      // The START click reserves the buffer; that is its one allocation.
      recorder.Record(replay::Entry::kStart, 0, new_game);
      ++games;
    }
    const long before = testing::AllocationCount();
    if (tick % 3 == 0) {
      const std::int16_t key = keys::kArrows[static_cast<std::size_t>((tick / 3) % 4)];
      recorder.Record(replay::Entry::kKey, key, [&] { game.HandleKey(key); });
    }
    recorder.Record(replay::Entry::kTick, 0, [&] { game.GameTick(); });
    // The event that ends a game writes the file once; that is no tick of a running game.
    if (recorder.recording()) {
      allocations += testing::AllocationCount() - before;
      ++recorded_ticks;
    }
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(recorded_ticks, 15'000);
  EXPECT_GT(games, 2);
  EXPECT_EQ(sink.kept, games - (recorder.recording() ? 1 : 0));
}

// The game must take every replay it recorded, whatever name the score file held: the name goes from a real
// KvZ.INI through the load into a recorded game, and the replay passes the check the window makes.
TEST(Replay, EveryNameAScoreFileCanHoldIsRecordedSoTheReplayPassesTheCheck) {
  struct NameCase {
    std::string in_file;   // the bytes after "Name="
    std::string replayed;  // the name the replay starts with
  };
  const NameCase cases[] = {
      {std::string("A\0B", 3),
       "A\xEF\xBF\xBD"
       "B"},
      {std::string("\0\0\0", 3), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\"#\\", "\"#\\"},
      {"\xff\x80Z", "\xEF\xBF\xBD\xEF\xBF\xBDZ"},
      {"\x01\x7f\t", "\x01\x7f\t"},
      {" a", "a  "},  // the score file drops leading spaces
  };
  for (const NameCase& c : cases) {
    TempDir folder;
    const fs::path ini = folder.File("KvZ.INI");
    std::ofstream(ini, std::ios::binary) << "[KvZ.INI]\r\n\r\nScore=40\r\nName=" << c.in_file << "\r\n";
    GameState state;
    IniScoreFile scores(ini.string());
    ASSERT_TRUE(scores.Load(state.HighPoint, state.HighName));

    NullPortSet null;
    testing::SeededRandom inner{3};
    testing::MemorySink sink;
    replay::Recorder recorder(state, sink);
    replay::RecordedRandom random(inner, recorder);
    Lifecycle lifecycle(state, null.With(random), scores, "/nonexistent", &recorder);
    recorder.Record(replay::Entry::kStart, 0, [&] { lifecycle.ClickStart(); });
    for (int tick = 0; tick < 30; ++tick)
      recorder.Record(replay::Entry::kTick, 0, [&] { lifecycle.game().GameTick(); });
    recorder.Record(replay::Entry::kClose, 0, [&] { lifecycle.Close(); });
    ASSERT_EQ(sink.kept, 1);

    const auto fault = replay::CheckReplay(sink.script);
    EXPECT_FALSE(fault) << "line " << fault->line << ": " << fault->message;
    EXPECT_EQ(replay::ReadOpening(sink.script).high_name, c.replayed);
  }
}

TEST(ReplayShelf, KeepsTheLastGameAlwaysAndTheRecordGameOnlyOnANewHighScore) {
  TempDir home;
  std::ostringstream complaints;
  replay::ReplayShelf shelf(home.File("kavolenz/replays"), complaints);
  shelf.StoreReplay("# one\n", "dump\n", true);
  shelf.StoreReplay("# two\n", "dump\n", false);
  EXPECT_EQ(ReadText(shelf.LastPath()), "# two\ndump\n");
  EXPECT_EQ(ReadText(shelf.RecordPath()), "# one\ndump\n");
  shelf.StoreReplay("# three\n", "dump\n", true);
  EXPECT_EQ(ReadText(shelf.RecordPath()), "# three\ndump\n");
  EXPECT_EQ(complaints.str(), "");
  // Nothing but the two files is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.File("kavolenz/replays")), fs::directory_iterator()), 2);
}

// Replays killed in the middle of their save leave "last.kvz.XXXXXX" or "record.kvz.XXXXXX"; the shelf
// removes those older than a minute when the game starts, and nothing else.
TEST(ReplayShelf, RemovesOnlyStaleTemporaryFilesOfAKilledSaveAtTheStart) {
  TempDir home;
  const fs::path folder = home.File("replays");
  fs::create_directories(folder);
  for (const char* name : {"last.kvz.a1B2c3", "record.kvz.Zz9999", "last.kvz.fresh1", "last.kvz", "notes.kvz.abcdef"}) {
    std::ofstream(folder / name) << "x";
    if (std::string(name) == "last.kvz.fresh1") continue;
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    fs::last_write_time(folder / name, old);
  }
  std::ostringstream complaints;
  const replay::ReplayShelf shelf(folder.string(), complaints);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"last.kvz", "last.kvz.fresh1", "notes.kvz.abcdef"}));
  EXPECT_EQ(complaints.str(), "");
}

TEST(ReplayShelf, AFailedWriteSaysOneLineAndLeavesTheOldReplaysWhole) {
  TempDir home;
  // A folder that is a file cannot hold anything.
  std::ofstream(home.File("blocked")) << "x";
  std::ostringstream complaints;
  replay::ReplayShelf blocked(home.File("blocked/replays"), complaints);
  blocked.StoreReplay("# h\n", "dump\n", true);
  const std::string said = complaints.str();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("blocked/replays"), std::string::npos);

  // A full disk: the write fails past the file size limit, in a child so the limit stays there.
  replay::ReplayShelf shelf(home.File("replays"), complaints);
  shelf.StoreReplay("# old\n", "dump\n", true);
  const pid_t child = ::fork();
  if (child == 0) {
    struct rlimit limit {
      4096, 4096
    };
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::ostringstream quiet;
    replay::ReplayShelf full(home.File("replays"), quiet);
    full.StoreReplay("# new\n", std::string(100'000, '#'), true);
    ::_exit(quiet.str().empty() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child saw no failure";
  EXPECT_EQ(ReadText(shelf.LastPath()), "# old\ndump\n");
  EXPECT_EQ(ReadText(shelf.RecordPath()), "# old\ndump\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(home.File("replays")), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace kvz
