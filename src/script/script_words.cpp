// Looking words up and splitting lines, the same for every reader of a script.
#include "script_words.h"

#include <algorithm>

namespace kvz::script {

namespace {

// Checked at compile time: the entry at place i must hold the Word whose value is i, which is what
// lets EntryOf index kWords by a Word's value instead of searching.
constexpr bool WordsInOrder() {
  for (std::size_t i = 0; i < std::size(kWords); ++i)
    if (static_cast<std::size_t>(kWords[i].word) != i) return false;
  return true;
}
static_assert(WordsInOrder(), "kWords must follow the order of Word");
// One name per Variable, with kInterval as the last, so NameOf(Variable) never reads past the
// table's end.
static_assert(std::size(kVariableNames) == static_cast<std::size_t>(Variable::kInterval) + 1);

}  // namespace

// A linear search by exact, case-sensitive name; nullptr when no entry matches.
const WordEntry* FindWord(std::string_view name) {
  const auto found =
      std::find_if(std::begin(kWords), std::end(kWords), [name](const WordEntry& entry) { return entry.name == name; });
  return found == std::end(kWords) ? nullptr : &*found;
}

std::optional<Variable> FindVariable(std::string_view name) {
  const auto found = std::find(std::begin(kVariableNames), std::end(kVariableNames), name);
  if (found == std::end(kVariableNames)) return std::nullopt;
  // The name's place in the table is the Variable's value, since the table follows the enum's
  // order: "Level" at place 1 gives Variable::kLevel.
  return static_cast<Variable>(found - std::begin(kVariableNames));
}

// With no LF left, the whole rest is the line and `text` is left empty; "a\r\nb" gives "a" and
// leaves "b".
std::string_view TakeLine(std::string_view& text) {
  const auto end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Only spaces part words, so runs of them give no empty words: "  key  2 " gives "key" and "2",
// and a tab stays inside a word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

bool PlaysNothing(std::string_view line) {
  // A '#' counts only as the very first character: "  # x" plays something, and CommandOf then
  // finds no command named "#".
  return line.empty() || line[0] == '#' || line.find_first_not_of(' ') == std::string_view::npos;
}

std::optional<Word> CommandOf(std::string_view line) {
  if (PlaysNothing(line)) return std::nullopt;
  const auto start = line.find_first_not_of(' ');
  // A first non-space exists, as PlaysNothing ruled out all-space lines; with no space after it,
  // find gives npos and substr takes the rest of the line.
  const std::string_view first = line.substr(start, line.find(' ', start) - start);
  const WordEntry* entry = FindWord(first);
  if (entry == nullptr) return std::nullopt;
  return entry->word;
}

std::optional<std::string_view> QuotedText(std::string_view line) {
  const auto first = line.find('"');
  const auto last = line.rfind('"');
  // With three quotes or more the inner ones stay in the text: `answer "a"b"` gives `a"b`.
  if (first == std::string_view::npos || first == last) return std::nullopt;
  return line.substr(first + 1, last - first - 1);
}

}  // namespace kvz::script
