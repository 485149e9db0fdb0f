// The ten best games and the player's statistics: the table's order, and its text form in
// "best-games.txt", one line per fact so a person can read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvz::best {

inline constexpr std::size_t kTableSize = 10;
// The first line of the file; another number is another program's format and is not read.
inline constexpr std::string_view kFileHeading = "kavolenz best games 1";
// Far beyond ten games and the statistics; a larger file is refused unread.
inline constexpr std::size_t kLargestFile = 64 * 1024;

// One finished game as the table keeps it.
struct BestGame {
  std::int64_t id = 0;     // names its replay, "best-<id>.kvz"
  std::int64_t ended = 0;  // seconds since 1970 (UTC) when the game ended
  std::int32_t score = 0;
  std::int32_t level = 0;         // reached
  std::int32_t chain = 0;         // the longest chain, in links
  std::int64_t removed = 0;       // blocks removed
  std::int64_t milliseconds = 0;  // the game's length at its own pace, pauses left out
  std::string name;               // three characters, or empty
  friend bool operator==(const BestGame&, const BestGame&) = default;
};

// Over every game that reached its game over.
struct Statistics {
  std::int64_t games = 0;
  std::int64_t milliseconds = 0;
  std::int64_t total_score = 0;
  std::int32_t best_score = 0;
  std::int32_t longest_chain = 0;
  std::int32_t highest_level = 0;
  std::int64_t bombs = 0;
  std::int64_t frozen = 0;
  friend bool operator==(const Statistics&, const Statistics&) = default;
};

// What one game adds to the statistics besides its entry.
struct GameFigures {
  BestGame game;
  std::int64_t bombs = 0;
  std::int64_t frozen = 0;
};

struct BestGames {
  std::vector<BestGame> games;  // best first, at most kTableSize
  Statistics statistics;
  std::string last_name;  // the last name typed for a record in this data folder
  std::int64_t next_id = 1;
  friend bool operator==(const BestGames&, const BestGames&) = default;

  // Whether a game of `score` would enter: a table with room takes any game, a full one only a game
  // above its lowest (a tie goes to the earlier game).
  bool WouldEnter(std::int32_t score) const;
  // Puts `game` in its place, giving it the next id, and cuts the table at ten; the games cut are
  // returned. The game's own id, when it entered, is in `game.id` afterwards.
  std::vector<BestGame> Insert(BestGame& game);
  // Counts a finished game in the statistics.
  void Count(const GameFigures& figures);
};

// The file's text.
std::string FormatBestGames(const BestGames& table);

struct ParsedBestGames {
  BestGames table;
  std::string problem;  // empty when every line was understood
};
// Reads what it can: a line it cannot read is skipped and named in `problem`; another heading yields
// an empty table.
ParsedBestGames ParseBestGames(std::string_view text);

// The average score over the games counted, rounded down; 0 before any game.
std::int64_t AverageScore(const Statistics& statistics);

// "2026-12-14T10:53:26Z" and back.
std::string FormatUtc(std::int64_t seconds);
std::optional<std::int64_t> ParseUtc(std::string_view text);

}  // namespace kvz::best
