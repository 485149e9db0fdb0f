// The table's order and its text: key=value words after a keyword, the name last so it may hold spaces.
#include "best_games.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "high_name.h"

namespace kvz::best {

namespace {

// Higher score first; on a tie the earlier game stays higher, and ids settle games that ended together.
bool Before(const BestGame& a, const BestGame& b) {
  if (a.score != b.score) return a.score > b.score;
  // Example: two games of 900 points that ended at seconds 40 and 50 sort with the one from 40
  // first. Ids decide only when both score and end time match, which keeps the order strict for
  // upper_bound and sort.
  if (a.ended != b.ended) return a.ended < b.ended;
  return a.id < b.id;
}

// A name is written on its own line's end, so a line break or other control byte in it becomes a space.
std::string PrintableName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // The cast leaves bytes of 0x80 and above unchanged, such as those of UTF-8, and turns only
    // bytes below 0x20 and 0x7f into spaces. So "A\nB" is written as "A B".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return out;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& out) {
  // from_chars would take a leading minus for a signed type, so it is refused here. With the check
  // that every character is used, "12" is accepted but "-1", "+1", " 1" and "12x" are not. A value
  // too large for Number also fails, and `out` is left untouched whenever it fails.
  if (text.empty() || text.front() == '-') return false;
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const auto space = text.find(' ');
    // A space at the front means an empty word between two spaces, and it is skipped. So "a  b"
    // yields "a" and "b", and a trailing space adds nothing.
    if (space != 0) words.push_back(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return words;
}

// Every "key=value" word of `words`, each key expected once; false on a word that is none of them, a
// missing one or a value that is not a number.
struct Field {
  std::string_view key;
  // A captureless function and an untyped target let one list hold fields of different number
  // types.
  bool (*read)(std::string_view, void*);
  void* target;
};
template <typename Number>
Field NumberField(std::string_view key, Number& target) {
  // The lambda captures nothing, so it converts to the plain function pointer, and each Number
  // type gets its own.
  return {key, [](std::string_view text, void* out) { return ReadNumber(text, *static_cast<Number*>(out)); }, &target};
}
bool ReadFields(const std::vector<std::string_view>& words, std::vector<Field> fields) {
  // Fields are taken by value and marked seen by their index. A key given twice, a word without
  // '=' or an unknown key fails at once, and a field never given fails at the end, so an empty
  // word list always fails. Targets read before a failure keep their new values.
  std::vector<bool> seen(fields.size(), false);
  for (std::string_view word : words) {
    const auto equals = word.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = word.substr(0, equals);
    const auto field = std::find_if(fields.begin(), fields.end(), [key](const Field& f) { return f.key == key; });
    if (field == fields.end()) return false;
    const auto index = static_cast<std::size_t>(field - fields.begin());
    if (seen[index] || !field->read(word.substr(equals + 1), field->target)) return false;
    seen[index] = true;
  }
  return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

bool ParseGame(std::string_view rest, BestGame& game) {
  // The name is the rest of the line after " name=", so it can hold spaces.
  constexpr std::string_view kName = "name=";
  std::string_view numbers = rest;
  std::string_view name;
  bool named = false;
  // The first " name=" is the one searched for, so a name that itself contains "name=" stays
  // whole: "id=3 ... name=a name=b" gives the name "a name=b".
  if (rest.starts_with(kName)) {
    numbers = {};
    name = rest.substr(kName.size());
    named = true;
  } else if (const auto at = rest.find(" name="); at != std::string_view::npos) {
    numbers = rest.substr(0, at);
    name = rest.substr(at + 1 + kName.size());
    named = true;
  }
  if (!named) return false;
  // ended is kept as text here and turned into seconds only after every field has been read. An
  // unreadable time fails the line.
  std::string ended;
  const Field ended_field{"ended",
                          [](std::string_view text, void* out) {
                            *static_cast<std::string*>(out) = std::string(text);
                            return true;
                          },
                          &ended};
  // All seven fields must each appear once, in any order.
  if (!ReadFields(Words(numbers),
                  {NumberField("id", game.id), ended_field, NumberField("score", game.score),
                   NumberField("level", game.level), NumberField("chain", game.chain),
                   NumberField("removed", game.removed), NumberField("milliseconds", game.milliseconds)})) {
    return false;
  }
  const auto when = ParseUtc(ended);
  if (!when) return false;
  game.ended = *when;
  game.name = name.empty() ? std::string() : FitHighName(PrintableName(name));
  return true;
}

}  // namespace

// games is kept sorted best first, so back() is the lowest entry. A full table whose lowest game
// has 300 points takes a game of 301, but not one of 300.
bool BestGames::WouldEnter(std::int32_t score) const { return games.size() < kTableSize || score > games.back().score; }

std::vector<BestGame> BestGames::Insert(BestGame& game) {
  // The id is given before the game is placed, so Before can order it against games with the same
  // score and end time. upper_bound puts it after every game that sorts ahead of it.
  game.id = next_id++;
  games.insert(std::upper_bound(games.begin(), games.end(), game, Before), game);
  std::vector<BestGame> cut;
  // Example: 10 games plus a new one placed third make 11, and the eleventh is cut and returned.
  // When WouldEnter was not checked first, that eleventh game may be the new one itself.
  if (games.size() > kTableSize) {
    cut.assign(games.begin() + kTableSize, games.end());
    games.resize(kTableSize);
  }
  return cut;
}

void BestGames::Count(const GameFigures& figures) {
  Statistics& s = statistics;
  const BestGame& game = figures.game;
  ++s.games;
  s.milliseconds += game.milliseconds;
  s.total_score += game.score;
  // best_score starts at 0, so games without a positive score leave it at 0.
  s.best_score = std::max(s.best_score, game.score);
  s.longest_chain = std::max(s.longest_chain, game.chain);
  s.highest_level = std::max(s.highest_level, game.level);
  s.bombs += figures.bombs;
  s.frozen += figures.frozen;
}

std::string FormatBestGames(const BestGames& table) {
  const Statistics& s = table.statistics;
  // Every line ends with '\n', the last one included, because ParseBestGames distrusts a last line
  // without one. Each game line puts name= last, because the parser takes the rest of the line
  // after it as the name.
  std::string text(kFileHeading);
  // An empty last name gives "last-name " with a trailing space, and that reads back as empty.
  text += "\nlast-name " + PrintableName(table.last_name);
  text += "\nnext-id " + std::to_string(table.next_id);
  text += "\nstatistics games=" + std::to_string(s.games) + " milliseconds=" + std::to_string(s.milliseconds) +
          " total-score=" + std::to_string(s.total_score) + " best-score=" + std::to_string(s.best_score) +
          " longest-chain=" + std::to_string(s.longest_chain) + " highest-level=" + std::to_string(s.highest_level) +
          " bombs=" + std::to_string(s.bombs) + " frozen=" + std::to_string(s.frozen) + "\n";
  for (const BestGame& game : table.games) {
    text += "game id=" + std::to_string(game.id) + " ended=" + FormatUtc(game.ended) +
            " score=" + std::to_string(game.score) + " level=" + std::to_string(game.level) +
            " chain=" + std::to_string(game.chain) + " removed=" + std::to_string(game.removed) +
            " milliseconds=" + std::to_string(game.milliseconds) + " name=" + PrintableName(game.name) + "\n";
  }
  return text;
}

ParsedBestGames ParseBestGames(std::string_view text) {
  ParsedBestGames parsed;
  BestGames& table = parsed.table;
  // Only the first bad line is named; the rest are only counted for the message.
  int bad_lines = 0;
  int first_bad = 0;
  const auto complain = [&](int line) {
    if (bad_lines++ == 0) first_bad = line;
  };
  int number = 0;
  bool headed = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // A last line without its line end is a file cut short: it is not trusted.
    if (end == std::string_view::npos) {
      complain(number + 1);
      break;
    }
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++number;
    // A CRLF line end leaves a '\r' that would otherwise make even the heading compare unequal.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!headed) {
      // The first line decides: any other heading returns at once, with an empty table and no
      // further lines read.
      if (line != kFileHeading) {
        parsed.problem = "not a best-games file of this version";
        return parsed;
      }
      headed = true;
      continue;
    }
    if (line.empty()) continue;
    const auto space = line.find(' ');
    const std::string_view keyword = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    bool understood = false;
    if (keyword == "last-name") {
      table.last_name = rest.empty() ? std::string() : FitHighName(PrintableName(rest));
      understood = true;
    } else if (keyword == "next-id") {
      // If next-id cannot be read, the default of 1 stays; it is raised past every kept game's id
      // below in any case.
      understood = ReadNumber(rest, table.next_id);
    } else if (keyword == "statistics") {
      Statistics s;
      understood = ReadFields(
          Words(rest), {NumberField("games", s.games), NumberField("milliseconds", s.milliseconds),
                        NumberField("total-score", s.total_score), NumberField("best-score", s.best_score),
                        NumberField("longest-chain", s.longest_chain), NumberField("highest-level", s.highest_level),
                        NumberField("bombs", s.bombs), NumberField("frozen", s.frozen)});
      // Statistics are read into a copy, so a half-read line leaves the table's statistics as they
      // were.
      if (understood) table.statistics = s;
    } else if (keyword == "game") {
      BestGame game;
      understood = ParseGame(rest, game);
      // A second game line with an id already taken is dropped and counted as not understood, so
      // ids stay unique in the table.
      const bool known = std::any_of(table.games.begin(), table.games.end(),
                                     [&game](const BestGame& other) { return other.id == game.id; });
      if (understood && !known) table.games.push_back(game);
      understood = understood && !known;
    }
    if (!understood) complain(number);
  }
  // Empty text ends here as "empty". Text with no line end at all counts one bad line and is
  // reported as not a file of this version.
  if (!headed && bad_lines == 0) {
    parsed.problem = "empty";
    return parsed;
  }
  if (!headed) {
    parsed.problem = "not a best-games file of this version";
    return parsed;
  }
  // A file edited by hand may list its games in any order or too many of them.
  std::sort(table.games.begin(), table.games.end(), Before);
  if (table.games.size() > kTableSize) table.games.resize(kTableSize);
  // Example: a file saying next-id 5 that keeps a game with id 9 ends with next_id at 10, so the
  // next Insert cannot reuse a kept id.
  for (const BestGame& game : table.games) table.next_id = std::max(table.next_id, game.id + 1);
  if (bad_lines > 0) {
    parsed.problem = "line " + std::to_string(first_bad) + " not understood";
    if (bad_lines > 1) parsed.problem += " (and " + std::to_string(bad_lines - 1) + " more)";
    parsed.problem += "; kept what could be read";
  }
  return parsed;
}

std::int64_t AverageScore(const Statistics& statistics) {
  // The guard keeps zero games from dividing by zero, and integer division drops the fraction.
  return statistics.games == 0 ? 0 : statistics.total_score / statistics.games;
}

std::string FormatUtc(std::int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // gmtime_r reads the seconds as UTC, whatever the local time zone is.
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::optional<std::int64_t> ParseUtc(std::string_view text) {
  // Exactly "YYYY-MM-DDTHH:MM:SSZ".
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != 'Z') {
    return std::nullopt;
  }
  int parts[6];
  constexpr std::size_t kStarts[6] = {0, 5, 8, 11, 14, 17};
  constexpr std::size_t kLengths[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0; i < 6; ++i) {
    // ReadNumber refuses a sign and requires every character to be a digit, so each part is
    // non-negative and hours, minutes and seconds need no lower bound below.
    if (!ReadNumber(text.substr(kStarts[i], kLengths[i]), parts[i])) return std::nullopt;
  }
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 || parts[3] > 23 || parts[4] > 59 ||
      parts[5] > 60) {
    return std::nullopt;
  }
  std::tm utc{};
  // tm counts years from 1900 and months from 0. Unlike mktime, timegm reads the fields as UTC.
  utc.tm_year = parts[0] - 1900;
  utc.tm_mon = parts[1] - 1;
  utc.tm_mday = parts[2];
  utc.tm_hour = parts[3];
  utc.tm_min = parts[4];
  utc.tm_sec = parts[5];
  return static_cast<std::int64_t>(timegm(&utc));
}

}  // namespace kvz::best
