// Reading and saving the best games with POSIX calls, under the same kind of lock as the high score.
#include "best_games_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "folders.h"
#include "read_file.h"
#include "replace_file.h"
#include "score_lock.h"

namespace kvz::best {

namespace {

// Why the file could not be had, or empty when it was read (or is not there yet, which is no problem).
std::string ReadProblem(const files::ReadResult& file, std::size_t limit) {
  // A missing file also returns empty here, but Load tests for it first so that it stays silent.
  // Every other status becomes a message, with the errno text where there is one.
  switch (file.status) {
    case files::ReadStatus::kRead:
    case files::ReadStatus::kMissing: return {};
    case files::ReadStatus::kUnopenable: return std::string("cannot open: ") + std::strerror(file.error);
    case files::ReadStatus::kReadError: return std::string("cannot read: ") + std::strerror(file.error);
    case files::ReadStatus::kNotRegular: return "not a regular file";
    case files::ReadStatus::kTooLarge: return "larger than " + std::to_string(limit) + " bytes";
  }
  // Reached only for a status value outside the enumerators.
  return {};
}

}  // namespace

// complaints_ is a reference, so the stream must outlive this object.
BestGamesFile::BestGamesFile(std::string folder, std::ostream& complaints)
    : folder_(std::move(folder)), complaints_(complaints) {}

std::string BestGamesFile::ReplayPath(std::int64_t id) const {
  return folder_ + "/replays/best-" + std::to_string(id) + ".kvz";
}

void BestGamesFile::Complain(const std::string& line) {
  // Only a line identical to the one just written is dropped; the same problem after a different
  // one is told again. The flush makes it appear at once.
  if (line == told_) return;
  told_ = line;
  complaints_ << "kavolenz: " << line << '\n';
  complaints_.flush();
}

BestGames BestGamesFile::Load() {
  // An empty folder means no data home, so nothing is read and the table is empty.
  if (folder_.empty()) return {};
  const files::ReadResult file = files::ReadWholeFile(path(), kLargestFile);
  if (file.status == files::ReadStatus::kMissing) return {};
  if (const std::string problem = ReadProblem(file, kLargestFile); !problem.empty()) {
    Complain(path() + ": " + problem + "; the best games start empty");
    return {};
  }
  ParsedBestGames parsed = ParseBestGames(file.bytes);
  // A file read in part still gives the lines that were understood; only the complaint tells of
  // the rest.
  if (!parsed.problem.empty()) Complain(path() + ": " + parsed.problem);
  return std::move(parsed.table);
}

std::int64_t BestGamesFile::Add(const EndedGame& ended, std::string_view replay_header, std::string_view replay_body) {
  if (folder_.empty()) return 0;
  // A closed game with nothing scored is no game anyone would look for.
  if (!ended.game_over && ended.figures.game.score <= 0) return 0;
  if (!files::MakeFolders(folder_)) {
    // errno is read right after MakeFolders fails, before any other call can change it.
    Complain("the best games could not be kept in " + folder_ + ": " + std::strerror(errno));
    return 0;
  }
  // Without the lock after the wait the game is still saved, as the high score is.
  const ScoreLock lock(folder_ + "/best-games.lock", lock_wait_);
  // Loading, changing and saving all happen while the lock object lives, so the table saved is
  // built on the file as read under it.
  BestGames table = Load();
  const bool enters = table.WouldEnter(ended.figures.game.score);
  // A finished game that does not enter still goes on, because its figures are counted in the
  // statistics and saved.
  if (!ended.game_over && !enters) return 0;

  if (ended.new_record) table.last_name = ended.record_name;
  GameFigures figures = ended.figures;
  // Without a new record, the game takes the last name typed, so an entry below the high score
  // still carries a name.
  figures.game.name = ended.new_record ? ended.record_name : table.last_name;
  if (ended.game_over) table.Count(figures);
  std::vector<BestGame> cut;
  if (enters) {
    // Ids are never reused while a replay of that name may lie about.
    for (const BestGame& game : table.games) table.next_id = std::max(table.next_id, game.id + 1);
    // Insert gives figures.game its id, which names the replay written next. The table itself is
    // saved only after the replay.
    cut = table.Insert(figures.game);
    const std::string replays = folder_ + "/replays";
    const files::ReplaceOutcome kept =
        files::MakeFolders(replays) ? files::ReplaceFile(ReplayPath(figures.game.id), {replay_header, replay_body})
                                    : files::ReplaceOutcome{"make the folder", errno};
    if (!kept.ok()) Complain("the replay of a best game could not be kept in " + replays + ": " + kept.Problem());
  }
  if (const files::ReplaceOutcome saved = files::ReplaceFile(path(), {FormatBestGames(table)}); !saved.ok()) {
    Complain("the best games could not be saved in " + path() + ": " + saved.Problem());
    // When the table cannot be saved, the new game's replay is removed, so no replay file names an
    // id that the file on disk never got.
    if (enters) ::unlink(ReplayPath(figures.game.id).c_str());
    return 0;
  }
  // Replays of games cut from the table are removed only after the table is saved, so a failed
  // save leaves the old table and its replays matching.
  for (const BestGame& game : cut) ::unlink(ReplayPath(game.id).c_str());
  // The new entry's id, or 0 when the game only added to the statistics.
  return enters ? figures.game.id : 0;
}

std::string BestGamesFolder() {
  const std::string home = files::DataHome();
  // An empty result gives a BestGamesFile that neither reads nor writes.
  return home.empty() ? std::string() : home + "/kavolenz";
}

BestGamesKeeper::BestGamesKeeper(replay::ReplaySink& shelf, BestGamesFile& file, const GameState& state,
                                 TallyingSound& tally, std::function<std::int64_t()> clock)
    : shelf_(shelf), file_(file), state_(state), tally_(tally), clock_(std::move(clock)) {
  // Without a clock, the end time is the current time in whole seconds.
  if (!clock_) clock_ = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

void BestGamesKeeper::StoreReplay(std::string_view header, std::string_view body, bool new_high_score) {
  // The replay goes to the other sink first, whatever the best games then do with it.
  shelf_.StoreReplay(header, body, new_high_score);
  const Tally& tally = tally_.tally();
  EndedGame ended;
  BestGame& game = ended.figures.game;
  game.ended = clock_();
  game.score = state_.Points;
  game.level = state_.Level;
  game.chain = tally.longest_chain;
  game.removed = tally.removed;
  // The length is the recorded tick count times kTickMilliseconds.
  game.milliseconds = TicksOf(body) * kTickMilliseconds;
  ended.figures.bombs = tally.bombs;
  ended.figures.frozen = tally.frozen;
  // A recording the window's close ended says so last.
  ended.game_over = !body.ends_with("close\n");
  ended.new_record = new_high_score;
  ended.record_name = state_.HighName;
  // The tally is reset once it has been read, so the next game's figures start from zero.
  tally_.Reset();
  // last_entry_ holds the id the game entered with, or 0.
  last_entry_ = file_.Add(ended, header, body);
}

}  // namespace kvz::best
