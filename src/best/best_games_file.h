// Where the best games live: "best-games.txt" in the per-user data folder, each entry's replay as
// "replays/best-<id>.kvz", and the keeper that adds each finished game as the window records it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "best_games.h"
#include "game_state.h"
#include "game_tally.h"
#include "recorder.h"

namespace kvz::best {

// A game as it ended, for BestGamesFile::Add.
struct EndedGame {
  GameFigures figures;      // the entry's name is filled in by Add
  bool game_over = true;    // false for a game the window's close ended
  bool new_record = false;  // the game set the high score; `record_name` is the name typed
  std::string record_name;
};

class BestGamesFile {
 public:
  // `folder` is $XDG_DATA_HOME/kavolenz; empty is no folder at all, where nothing is read or kept.
  // Problems are told to `complaints`, one line each, the same one once.
  BestGamesFile(std::string folder, std::ostream& complaints);

  // The table as the file holds it now: empty when there is none, what could be read of a bad one.
  BestGames Load();
  // Under the lock beside the file: reads it again (another copy may have added its game), counts a
  // finished game, enters it when it earns a place, writes its replay and the file atomically, and
  // removes the replays of the games it pushed out. A game closed midway is kept only when it enters
  // the table; it is not counted, as it never finished. Returns the entry's id, or 0 when it did not
  // enter.
  std::int64_t Add(const EndedGame& game, std::string_view replay_header, std::string_view replay_body);

  std::string path() const { return folder_ + "/best-games.txt"; }
  std::string ReplayPath(std::int64_t id) const;
  void set_lock_wait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

 private:
  void Complain(const std::string& line);

  std::string folder_;
  std::ostream& complaints_;
  std::string told_;
  std::chrono::milliseconds lock_wait_{1000};
};

// $XDG_DATA_HOME/kavolenz (~/.local/share/kavolenz); empty when there is no home.
std::string BestGamesFolder();

// Between the recorder and the replay shelf: every finished recording is kept by the shelf as before,
// then added to the best games with what the tally counted.
class BestGamesKeeper final : public replay::ReplaySink {
 public:
  BestGamesKeeper(replay::ReplaySink& shelf, BestGamesFile& file, const GameState& state, TallyingSound& tally,
                  std::function<std::int64_t()> clock = nullptr);
  void StoreReplay(std::string_view header, std::string_view body, bool new_high_score) override;

  // The entry the last game made in this run, 0 when none: the window shows it highlighted.
  std::int64_t last_entry() const { return last_entry_; }

 private:
  replay::ReplaySink& shelf_;
  BestGamesFile& file_;
  const GameState& state_;
  TallyingSound& tally_;
  std::function<std::int64_t()> clock_;
  std::int64_t last_entry_ = 0;
};

// Each tick of the game's own timer, in milliseconds.
inline constexpr std::int64_t kTickMilliseconds = 200;

}  // namespace kvz::best
