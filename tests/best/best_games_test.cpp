// The ten best games: their order, their file against bad and concurrent writers, the tally kept beside
// the rules, and whole games kept as the window keeps them and played back through the driver.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "best_games.h"
#include "best_games_file.h"
#include "game.h"
#include "game_tally.h"
#include "key_codes.h"
#include "lifecycle.h"
#include "recorded_game.h"
#include "recorder.h"
#include "recording_ports.h"
#include "replay_file.h"
#include "replay_shelf.h"
#include "script.h"
#include "temp_dir.h"

namespace kvz::best {
namespace {

namespace fs = std::filesystem;

using kvz::testing::TempDir;

// Binary mode keeps every byte as written, so the before-and-after comparisons of a file see each
// byte unchanged, carriage returns included.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file, then writes the text as raw bytes; the tests use it to plant
// good, cut and bad files.
void WriteText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The other fields are derived from the score, so two entries with equal score and end time
// compare equal field for field; score 900 gives level 1 + 0 = 1, chain 0, removed 90 and
// milliseconds 180000.
BestGame Entry(std::int32_t score, std::int64_t ended, std::string name = "Ann") {
  BestGame game;
  game.score = score;
  game.ended = ended;
  game.level = 1 + score % 5;
  game.chain = score % 4;
  game.removed = score / 10;
  game.milliseconds = 200 * score;
  game.name = std::move(name);
  return game;
}

// Keeps the table's own order, so comparing against a literal vector checks the ranking as well as
// the members.
std::vector<std::int32_t> Scores(const BestGames& table) {
  std::vector<std::int32_t> scores;
  for (const BestGame& game : table.games) scores.push_back(game.score);
  return scores;
}

// Each of the ten inserts fills a free place, so none pushes a game out, and each game gets a
// later end time from the advancing clock.
TEST(BestGamesTable, KeepsTheTenHighestBestFirstAndATieLeavesTheEarlierGameHigher) {
  BestGames table;
  std::vector<std::int64_t> ids;
  const std::int32_t scores[] = {500, 900, 100, 900, 700, 300, 800, 200, 600, 400};
  std::int64_t clock = 1000;
  for (std::int32_t score : scores) {
    BestGame game = Entry(score, clock++);
    EXPECT_TRUE(table.Insert(game).empty());
    // The id is read after Insert, which takes the game by reference; the checks below use these
    // ids to tell the two 900s apart.
    ids.push_back(game.id);
  }
  EXPECT_EQ(Scores(table), (std::vector<std::int32_t>{900, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
  // The first 900 ended first and stays above the second.
  EXPECT_EQ(table.games[0].id, ids[1]);
  EXPECT_EQ(table.games[1].id, ids[3]);

  struct Case {
    std::int32_t score;
    bool enters;
    std::vector<std::int32_t> after;
  };
  // Each game ends later than every game before it.
  const Case cases[] = {
      {100, false, {900, 900, 800, 700, 600, 500, 400, 300, 200, 100}},  // equal to the lowest: the earlier stays
      {50, false, {900, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
      {150, true, {900, 900, 800, 700, 600, 500, 400, 300, 200, 150}},
      {900, true, {900, 900, 900, 800, 700, 600, 500, 400, 300, 200}},
      {1000, true, {1000, 900, 900, 900, 800, 700, 600, 500, 400, 300}},
  };
  // WouldEnter must predict Insert: a score that enters a full table pushes out exactly one game,
  // the lowest; 150 pushes out the 100. The clock advances only for games that enter.
  for (const Case& c : cases) {
    EXPECT_EQ(table.WouldEnter(c.score), c.enters) << c.score;
    if (!c.enters) continue;
    // Read before Insert, which replaces the last place.
    const std::int32_t lowest = table.games.back().score;
    BestGame game = Entry(c.score, clock++);
    const std::vector<BestGame> cut = table.Insert(game);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].score, lowest);
    EXPECT_EQ(Scores(table), c.after) << c.score;
  }
  // The third 900 is the newest of the three and ranks below the other two.
  EXPECT_EQ(table.games[3].ended, clock - 2);
  EXPECT_EQ(table.games[3].score, 900);
}

TEST(BestGamesTable, TheTextReadsBackToTheSameTableWithNamesOfSpacesAndControlBytesTamed) {
  BestGames table;
  // Trailing spaces in the last name must survive the round trip, as the expected header text
  // shows.
  table.last_name = "Q  ";
  table.statistics = {12, 345600, 45678, 9000, 5, 4, 30, 11};
  std::int64_t clock = 1'765'000'000;
  for (const char* name : {"Ann", " B ", "", "   ", "Zoë"}) {
    // The scores come from the clock modulo 7, so each name gets a different score: 200, 300, 400,
    // 500 and 600 for the five names in order.
    const std::int32_t score = 100 + static_cast<std::int32_t>(clock % 7) * 100;
    BestGame game = Entry(score, clock++, name);
    table.Insert(game);
  }
  const std::string text = FormatBestGames(table);
  // Five inserts into a fresh table leave next-id at 6.
  EXPECT_TRUE(text.starts_with("kavolenz best games 1\nlast-name Q  \nnext-id 6\nstatistics games=12 "));
  EXPECT_NE(text.find(" name=Zoë\n"), std::string::npos) << text;
  // The parse must rebuild the table exactly, including a name of spaces, an empty name and one
  // with a non-ASCII letter.
  const ParsedBestGames parsed = ParseBestGames(text);
  EXPECT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.table, table);

  // A newline inside a name would split its record line; after formatting and parsing it comes
  // back as a space.
  BestGame broken = Entry(5, clock, "a\nb");
  BestGames one;
  one.Insert(broken);
  const ParsedBestGames back = ParseBestGames(FormatBestGames(one));
  ASSERT_EQ(back.table.games.size(), 1u);
  EXPECT_EQ(back.table.games[0].name, "a b");
  // FormatUtc and ParseUtc must be inverses at this value.
  EXPECT_EQ(FormatUtc(1'765'000'000), "2025-12-06T05:46:40Z");
  EXPECT_EQ(ParseUtc("2025-12-06T05:46:40Z"), 1'765'000'000);
}

TEST(BestGamesFile, EveryBadFileStartsEmptyOrKeepsWhatItCanWithOneLineAndIsLeftAlone) {
  BestGames good;
  for (int i = 0; i < 4; ++i) {
    BestGame game = Entry(1000 * (i + 1), 1'765'000'000 + i);
    good.Insert(game);
  }
  const std::string text = FormatBestGames(good);
  // Three nested finds, each starting one past the previous match, give the offset of the third
  // game line. Cutting 20 bytes into it leaves two whole games, hence two kept.
  const std::size_t third_game = text.find("game ", text.find("game ", text.find("game ") + 1) + 1);

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::size_t games_kept;
    const char* said;  // part of the one line on stderr; empty: nothing said
  };
  const Case cases[] = {
      {"no file", [](const fs::path&) {}, 0, ""},
      {"a good file", [&](const fs::path& p) { WriteText(p, text); }, 4, ""},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, 0, "not a regular file"},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, 0, "not a regular file"},
      {"50 MB",
       [&](const fs::path& p) {
         // Resizing pads the good text with zero bytes to 50 MB, past the size limit, so the file
         // is refused whole and no game is kept.
         WriteText(p, text);
         fs::resize_file(p, 50 * 1024 * 1024);
       },
       0, "larger than 65536 bytes"},
      {"cut in the middle of its third game", [&](const fs::path& p) { WriteText(p, text.substr(0, third_game + 20)); },
       2, "not understood"},
      {"another version", [&](const fs::path& p) { WriteText(p, "kavolenz best games 2\n" + text.substr(22)); }, 0,
       "not a best-games file of this version"},
      {"empty", [](const fs::path& p) { WriteText(p, ""); }, 0, "empty"},
      {"a line of nonsense and a game without its score",
       [&](const fs::path& p) {
         std::string bad = text +
                           "hello there\ngame id=99 ended=2025-12-06T05:46:40Z level=1 chain=0 removed=0 "
                           "milliseconds=0 name=Bob\n";
         WriteText(p, bad);
       },
       4, "line 9 not understood (and 1 more)"},
      {"a negative score and a month 13",
       [&](const fs::path& p) {
         // A month 13 and a negative score are each not understood, while the four good games
         // before them are kept.
         WriteText(p, text +
                          "game id=98 ended=2025-13-06T05:46:40Z score=5 level=1 chain=0 removed=0 "
                          "milliseconds=0 name=Bob\ngame id=97 ended=2025-12-06T05:46:40Z score=-5 level=1 "
                          "chain=0 removed=0 milliseconds=0 name=Bob\n");
       },
       4, "not understood"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case, so no file from one case reaches the next.
    TempDir folder;
    const fs::path path = folder.File("best-games.txt");
    c.make(path);
    std::error_code ignored;
    // A missing file, FIFO or directory counts as size 0, and its bytes are not read.
    const auto size_before = fs::is_regular_file(path) ? fs::file_size(path) : 0;
    // Files of a million bytes or more are compared by size alone, so the 50 MB file is never read
    // into memory.
    const std::string bytes_before = fs::is_regular_file(path) && size_before < 1'000'000 ? ReadText(path) : "";
    std::ostringstream complaints;
    // Complaints go to this stream, so the test can count the lines said and check their prefix.
    BestGamesFile file(folder.path(), complaints);
    const BestGames table = file.Load();
    EXPECT_EQ(table.games.size(), c.games_kept);
    // Whatever is kept must be the leading games of the good table, in order.
    for (std::size_t i = 0; i < table.games.size(); ++i) EXPECT_EQ(table.games[i], good.games[i]);
    const std::string said = complaints.str();
    // An empty expectation means the load must say nothing at all.
    if (c.said[0] == '\0') {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_TRUE(said.starts_with("kavolenz: " + path.string() + ": ")) << said;
    }
    // Read twice, said once.
    file.Load();
    // A second Load on the same object adds nothing to what was said.
    EXPECT_EQ(complaints.str(), said);
    // Load only reads: a regular file must keep its size and, where it was read, its bytes.
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(fs::file_size(path), size_before);
      if (size_before < 1'000'000) {
        EXPECT_EQ(ReadText(path), bytes_before);
      }
    }
  }
}

TEST(BestGamesFile, AGoodSaveReplacesABadFileAndAGameThatFallsOutLosesItsReplay) {
  TempDir folder;
  const fs::path path = folder.File("best-games.txt");
  // A header followed by an unreadable game line, so the file is bad from the first Add.
  WriteText(path, "kavolenz best games 1\ngame id=3 ended=garbage\n");
  std::ostringstream complaints;
  BestGamesFile file(folder.path(), complaints);
  std::vector<std::int64_t> ids;
  // The scores are 100 through 600 twice over, so game i and game i + 6 tie and two games must
  // fall out of the ten places.
  for (int i = 0; i < 12; ++i) {
    EndedGame ended;
    ended.figures.game = Entry(100 * (i % 6 + 1), 1'765'000'000 + i);
    const std::string body = "game " + std::to_string(i) + "\n";
    // Add returns the new entry's id, with 0 meaning refused, and writes the replay as the header
    // followed by the body.
    ids.push_back(file.Add(ended, "# header\n", body));
    ASSERT_NE(ids.back(), 0) << i;
    EXPECT_EQ(ReadText(file.ReplayPath(ids.back())), "# header\n" + body);
  }
  const std::string said = complaints.str();
  // Twelve adds over the bad file produce a single complaint line between them.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  const BestGames table = file.Load();
  // Statistics count all twelve games, including the two that no longer hold a place.
  EXPECT_EQ(Scores(table), (std::vector<std::int32_t>{600, 600, 500, 500, 400, 400, 300, 300, 200, 200}));
  EXPECT_EQ(table.statistics.games, 12);
  // The two 100s fell out (games 0 and 6) and their replays with them; the kept ones remain.
  EXPECT_FALSE(fs::exists(file.ReplayPath(ids[0])));
  EXPECT_FALSE(fs::exists(file.ReplayPath(ids[6])));
  std::size_t replays = 0;
  // Every file left in the replays folder must be a kept entry's replay, ten in all.
  for (const auto& entry : fs::directory_iterator(folder.File("replays"))) {
    EXPECT_TRUE(entry.path().filename().string().starts_with("best-")) << entry.path();
    ++replays;
  }
  EXPECT_EQ(replays, 10u);
  for (const BestGame& game : table.games) EXPECT_TRUE(fs::exists(file.ReplayPath(game.id))) << game.id;
  // A full table turns away a closed game that does not beat its lowest, and writes nothing for it.
  const std::string before = ReadText(path);
  // A closed game with 200 ties the lowest 200 in a full table; a tie does not enter, so Add
  // returns 0 and the file stays byte for byte the same.
  EndedGame closed;
  closed.game_over = false;
  closed.figures.game = Entry(200, 1'765'000'100);
  EXPECT_EQ(file.Add(closed, "# h\n", "x\n"), 0);
  EXPECT_EQ(ReadText(path), before);
}

TEST(BestGamesFile, TwoProcessesSavingAtOnceKeepEveryGame) {
  constexpr int kGamesEach = 5;
  // Four rounds give the two processes more chances to collide.
  for (int round = 0; round < 4; ++round) {
    TempDir folder;
    int go[2];
    // The pipe is a start gate: each child blocks in read until the parent closes both ends, and
    // then read returns at end of file in both children at once.
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(go[1]);
        char byte;
        // Both start together once the parent closes the pipe.
        [[maybe_unused]] const auto got = ::read(go[0], &byte, 1);
        // Each child has its own file object on the same folder, so they meet only through the
        // files on disk.
        std::ostringstream complaints;
        BestGamesFile file(folder.path(), complaints);
        bool all = true;
        for (int i = 0; i < kGamesEach; ++i) {
          EndedGame ended;
          // Scores 100 to 104 and 110 to 114 are all distinct and number ten, exactly the table's
          // size, so every game must be kept.
          ended.figures.game = Entry(100 + child * 10 + i, 1'765'000'000 + i);
          // One bomb per game, so a lost update of the statistics shows as a count below ten.
          ended.figures.bombs = 1;
          // Stays true only while every Add returns a nonzero id.
          all = all && file.Add(ended, "# h\n", "body\n") != 0;
        }
        ::_exit(all && complaints.str().empty() ? 0 : 1);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    // A child exits with 0 only if all its adds succeeded and it complained about nothing.
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    std::ostringstream complaints;
    const BestGames table = BestGamesFile(folder.path(), complaints).Load();
    EXPECT_EQ(complaints.str(), "");
    EXPECT_EQ(table.games.size(), 2u * kGamesEach) << "round " << round;
    EXPECT_EQ(table.statistics.games, 2 * kGamesEach);
    EXPECT_EQ(table.statistics.bombs, 2 * kGamesEach);
    std::vector<std::int64_t> ids;
    for (const BestGame& game : table.games) ids.push_back(game.id);
    // Sorting puts equal ids side by side, so adjacent_find reports any id given twice.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two games share an id";
  }
}

// The window's wiring of one program run, on the driver's ports: the tally around the effects, the
// keeper between the recorder and the shelf, one GameState for every game.
class KeptGames {
 public:
  // Members are built in declaration order, and each is declared after what it uses. The keeper's
  // clock hands out a later time on each call, and the sound port given to the lifecycle is the
  // tally wrapping the recording ports.
  explicit KeptGames(const std::string& folder)
      : shelf_(folder + "/replays", complaints_),
        file_(folder, complaints_),
        tally_(ports_, state_),
        keeper_(shelf_, file_, state_, tally_, [this] { return clock_++; }),
        recorder_(state_, keeper_),
        random_(seeded_, recorder_),
        boxes_(ports_, recorder_),
        watcher_(ports_, recorder_),
        scores_(ports_, no_file_),
        lifecycle_(state_, Ports{ports_, ports_, ports_, ports_, boxes_, tally_, ports_, random_}, scores_,
                   "/nonexistent", &watcher_) {
    // The run starts with a high score already held, so a game sets a record only by passing 2000.
    state_.HighPoint = 2000;
    state_.HighName = "Ann";
  }

  struct Played {
    std::string log;
    std::int32_t points = 0;
    std::int16_t level = 0;
    long ticks = 0;
    bool over = false;
    std::int64_t entry = 0;
  };

  // One game from START: each pair placed by the one-pair-ahead player below `plan_below_level`, random
  // keys after it; with 0 each pair only moved sideways at random. Closed after `close_after_ticks` when
  // that is not 0.
  Played Play(std::int16_t plan_below_level, long close_after_ticks = 0) {
    // Cleared so the log holds only this game's driver lines.
    log_.str("");
    Played played;
    // Every action goes through Record with its entry kind, so the replay holds the same sequence
    // the lifecycle saw.
    recorder_.Record(replay::Entry::kStart, 0, [&] { lifecycle_.ClickStart(); });
    bool planned = false;
    // Keys are planned only once both blocks of the current pair are within the field.
    const auto inside = [](const Block& b) {
      return b.X >= kFieldFirst && b.X <= kFieldLast && b.Y >= kFieldFirst && b.Y <= kFieldLast;
    };
    // Recording stops when the game ends, and the Close branch below breaks out of the loop.
    while (recorder_.recording()) {
      // Closes at exactly the given tick count, before that tick is played.
      if (close_after_ticks > 0 && played.ticks == close_after_ticks) {
        recorder_.Record(replay::Entry::kClose, 0, [&] { lifecycle_.Close(); });
        break;
      }
      if (state_.Level < plan_below_level && state_.KeyReady == kTrue && !planned && inside(state_.CurPair[0]) &&
          inside(state_.CurPair[1])) {
        // Plans are made once per pair; the flag is cleared when the pair lands and KeyReady
        // drops.
        for (std::int16_t key : testing::PlannedKeys(state_, player_)) {
          recorder_.Record(replay::Entry::kKey, key, [&] { lifecycle_.game().HandleKey(key); });
        }
        planned = true;
      }
      if (plan_below_level == 0 && state_.KeyReady == kTrue && !planned && inside(state_.CurPair[0]) &&
          inside(state_.CurPair[1])) {
        // A careless player spreads the pairs over the field, which fills slowly, so the bombs fall and
        // find blocks to freeze.
        const std::int16_t side = std::uniform_int_distribution<int>(0, 1)(player_) == 0 ? keys::kLeft : keys::kRight;
        // Zero to seven moves, all in the one chosen direction.
        for (int i = std::uniform_int_distribution<int>(0, 7)(player_); i > 0; --i) {
          recorder_.Record(replay::Entry::kKey, side, [&] { lifecycle_.game().HandleKey(side); });
        }
        planned = true;
      }
      if (state_.KeyReady == kFalse) planned = false;
      // Only planned games press random keys, about one step in ten; every other step is a tick.
      if (plan_below_level > 0 && std::uniform_int_distribution<int>(0, 9)(player_) == 0) {
        const auto key = keys::kAll[std::uniform_int_distribution<std::size_t>(0, 7)(player_)];
        recorder_.Record(replay::Entry::kKey, key, [&] { lifecycle_.game().HandleKey(key); });
      } else {
        // The answer is set before each tick, ready for any name asked during it; the tests expect
        // "Kim" as the name typed.
        ports_.SetNextAnswer("Kim");
        recorder_.Record(replay::Entry::kTick, 0, [&] { lifecycle_.game().GameTick(); });
        ++played.ticks;
      }
      // The highest level seen during the game, since the level may be reset once the game is
      // over.
      played.level = std::max(played.level, state_.Level);
    }
    played.log = log_.str();
    played.points = state_.Points;
    // A closed game never logs "gameover", so this tells the two endings apart.
    played.over = played.log.find("\ngameover\n") != std::string::npos;
    // The keeper's entry id for this game, or 0 if it took no place.
    played.entry = keeper_.last_entry();
    return played;
  }

  const GameState& state() const { return state_; }
  std::string complaints() const { return complaints_.str(); }
  BestGamesFile& file() { return file_; }

 private:
  // Declared first because the recording ports write into it.
  std::ostringstream log_;
  std::ostringstream complaints_;
  std::int64_t clock_ = 1'765'000'000;
  GameState state_;
  sim::RecordingPorts ports_{log_};
  testing::SeededRandom seeded_{42};
  std::mt19937_64 player_{7};
  replay::ReplayShelf shelf_;
  BestGamesFile file_;
  TallyingSound tally_;
  BestGamesKeeper keeper_;
  replay::Recorder recorder_;
  replay::RecordedRandom random_;
  replay::RecordedBoxes boxes_;
  testing::ChainedGameEnd watcher_;
  NullScoreFile no_file_;
  sim::RecordingScoreFile scores_;
  Lifecycle lifecycle_;
};

// Matches whole lines only, with a newline on each side; searching again from at + 1 lets two
// equal lines in a row share the newline between them, so both count.
long Count(const std::string& log, const std::string& line) {
  long count = 0;
  for (auto at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1)) {
    ++count;
  }
  return count;
}

// The longest run of "Del" after a "Touch", read from the driver's own lines.
std::int32_t LongestChainIn(const std::string& log) {
  // Each "Touch" starts a new run and each "Del" lengthens it; Touch, Del, Del, Touch, Del gives
  // 2.
  std::istringstream lines(log);
  std::string line;
  std::int32_t run = 0;
  std::int32_t longest = 0;
  while (std::getline(lines, line)) {
    if (line == "sound Touch") run = 0;
    if (line == "sound Del") longest = std::max(longest, ++run);
  }
  return longest;
}

// The "Points=" of the last dump the driver printed for a replay.
std::int32_t PlayedBackScore(const std::string& replay_path) {
  // Reads and checks the replay, then plays it through the script driver in a scratch folder with
  // its output captured.
  const replay::ReplayText file = replay::ReadReplayFile(replay_path);
  EXPECT_EQ(file.error, "") << replay_path;
  EXPECT_FALSE(replay::CheckReplay(file.text).has_value()) << replay_path;
  TempDir dir;
  std::istringstream in(file.text);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(sim::RunScript(in, out, err, dir.path()), 0) << err.str();
  const std::string text = out.str();
  // rfind takes the last dump, the final state; adding 8 skips " Points=" and stoi stops at the
  // first non-digit. A replay with no dump gives -1.
  const auto at = text.rfind(" Points=");
  if (at == std::string::npos) return -1;
  return std::stoi(text.substr(at + 8));
}

TEST(BestGamesKept, StatisticsOverASequenceOfGamesMatchWhatTheDriverSawAndEveryEntryPlaysBackToItsScore) {
  TempDir folder;
  KeptGames games(folder.path());
  Statistics expected;
  std::vector<std::int32_t> scores;
  // Planned games reach later levels and set records; the careless ones last and meet the bombs.
  const std::int16_t plans[] = {3, 0, 2, 0, 0, 3, 0, 2, 0, 0, 2, 0};
  for (std::int16_t plan : plans) {
    const KeptGames::Played played = games.Play(plan);
    ASSERT_TRUE(played.over);
    ++expected.games;
    // Each tick adds 200 milliseconds of play to the statistics.
    expected.milliseconds += played.ticks * 200;
    expected.total_score += played.points;
    expected.best_score = std::max(expected.best_score, played.points);
    expected.highest_level = std::max<std::int32_t>(expected.highest_level, played.level);
    expected.longest_chain = std::max(expected.longest_chain, LongestChainIn(played.log));
    // A bomb ends with either "out" or "safe", and only "out" means frozen blocks.
    expected.bombs += Count(played.log, "sound out") + Count(played.log, "sound safe");
    expected.frozen += Count(played.log, "sound out");
    scores.push_back(played.points);
  }
  EXPECT_EQ(games.complaints(), "");
  const BestGames table = games.file().Load();
  // The file's statistics must equal what was counted from the driver's own lines.
  EXPECT_EQ(table.statistics, expected);
  // The games must have given the statistics something to count.
  EXPECT_GE(expected.highest_level, 3);
  EXPECT_GE(expected.longest_chain, 2);
  EXPECT_GT(expected.frozen, 0);
  EXPECT_GT(expected.bombs, expected.frozen);

  // Sorting descending and keeping the first ten gives the scores the table should hold.
  std::sort(scores.rbegin(), scores.rend());
  scores.resize(kTableSize);
  EXPECT_EQ(Scores(table), scores);
  bool named = false;
  for (const BestGame& game : table.games) {
    // Each kept replay, played back, must end on the score stored for its entry.
    EXPECT_EQ(PlayedBackScore(games.file().ReplayPath(game.id)), game.score) << game.id;
    // A game scores only by removing blocks, so the two are zero together.
    EXPECT_EQ(game.removed > 0, game.score > 0) << game.id;
    EXPECT_EQ(game.milliseconds % 200, 0);
    // Every game after the first record carries the name typed for it.
    named = named || game.name == "Kim";
    // Only names typed as "Kim" or left empty are allowed.
    EXPECT_TRUE(game.name == "Kim" || game.name.empty()) << game.name;
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(table.last_name, "Kim");
}

TEST(BestGamesKept, AGameClosedMidPlayEntersTheTableWithItsReplayButNotTheStatistics) {
  TempDir folder;
  KeptGames games(folder.path());
  const KeptGames::Played first = games.Play(3);
  ASSERT_TRUE(first.over);
  // The second game is closed after 300 ticks, while still in play.
  const KeptGames::Played closed = games.Play(3, 300);
  ASSERT_FALSE(closed.over);
  ASSERT_GT(closed.points, 0);
  ASSERT_NE(closed.entry, 0);
  const BestGames table = games.file().Load();
  // Statistics count only the first game, both as a game and in its time.
  EXPECT_EQ(table.statistics.games, 1);
  EXPECT_EQ(table.statistics.milliseconds, first.ticks * 200);
  ASSERT_EQ(table.games.size(), 2u);
  const auto kept = std::find_if(table.games.begin(), table.games.end(),
                                 [&closed](const BestGame& game) { return game.id == closed.entry; });
  ASSERT_NE(kept, table.games.end());
  EXPECT_EQ(kept->score, closed.points);
  // The closed game's time is still its 300 ticks at 200 ms each.
  EXPECT_EQ(kept->milliseconds, 300 * 200);
  const std::string replay = ReadText(games.file().ReplayPath(closed.entry));
  // Closing ends the replay with a dump followed by the close entry, so playback finds the final
  // points.
  EXPECT_TRUE(replay.ends_with("dump\nclose\n"));
  EXPECT_EQ(PlayedBackScore(games.file().ReplayPath(closed.entry)), closed.points);
  // last.kvz is still the game just played, as always.
  EXPECT_EQ(ReadText(folder.File("replays/last.kvz")), replay);
}

// A board laid out by hand: kinds by row, '.' empty, digits kinds.
void Lay(GameState& state, const std::vector<std::string>& rows) {
  // Rows are laid bottom-aligned, the last row on kFieldLast and column c at board column c + 1;
  // with three rows the first goes to kFieldLast - 2.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const char ch = rows[r][c];
      Block& cell = state.Board[static_cast<std::size_t>(kFieldLast) - rows.size() + 1 + r][c + 1];
      // '.' becomes kind 0, a digit the kind of its value.
      cell.Kind = static_cast<std::int16_t>(ch == '.' ? 0 : ch - '0');
    }
  }
}

TEST(GameTally, CountsEachRemovalAndTheLinksOfAChain) {
  NullPortSet null;
  testing::SeededRandom random{1};
  testing::NoGameEnd no_end;
  GameState state;
  state.Level = 1;
  state.GaugeGain = 20;
  // The tally wraps the null sound port and counts what the game plays through it.
  TallyingSound tally(null.sound, state);
  const Ports ports{null.display, null.panel, null.timer, null.window, null.boxes, tally, null.music, random};
  kvz::Game game(state, ports, no_end);
  // Three 1s in the bottom row go; the 2 above the middle one falls beside two more 2s, which go next.
  Lay(state, {
                 ".2....",
                 "2.2...",
                 "111...",
             });
  // Removing the 1s drops each 2 into the bottom row, making 222, which goes next: a chain of two
  // links and six blocks removed.
  game.ResolveBoard();
  EXPECT_EQ(tally.tally().longest_chain, 2);
  EXPECT_EQ(tally.tally().removed, 6);
  // A lone line later is a chain of one and adds its three.
  Lay(state, {"333..."});
  // The longest chain stays at 2, since it keeps the maximum, while removed grows from 6 to 9.
  game.ResolveBoard();
  EXPECT_EQ(tally.tally().longest_chain, 2);
  EXPECT_EQ(tally.tally().removed, 9);
  // "out" counts as a bomb and a freeze, and "SAFE" as a bomb only.
  tally.PlayEffect("out");
  tally.PlayEffect("SAFE");
  EXPECT_EQ(tally.tally().bombs, 2);
  EXPECT_EQ(tally.tally().frozen, 1);
  // Reset sets the tally back to zero.
  tally.Reset();
  EXPECT_EQ(tally.tally().removed, 0);
  // Only tick lines count, 40 + 2 = 42; set, key and dump lines add nothing.
  EXPECT_EQ(TicksOf("set HighPoint 5\ntick 40\nkey 37\ntick 2\ndump\n"), 42);
  // A bare "tick" plays one; a comment plays none, and a CR before the line break is no part of the count.
  EXPECT_EQ(TicksOf("tick 40\r\ntick\n# tick 9\n  tick 3"), 44);
}

}  // namespace
}  // namespace kvz::best
