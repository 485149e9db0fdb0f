// Counting a game's chains, removals and bombs beside the rules, never inside them.
#include "game_tally.h"

#include <algorithm>
#include <charconv>

#include "block.h"
#include "script_words.h"

namespace kvz::best {

namespace {

std::int64_t BlocksOnField(const GameState& state) {
  std::int64_t blocks = 0;
  for (int row = kFieldFirst; row <= kFieldLast; ++row) {
    for (int column = kFieldFirst; column <= kFieldLast; ++column) {
      if (state.Board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].Kind != 0) ++blocks;
    }
  }
  return blocks;
}

bool Named(std::string_view name, std::string_view effect) {
  return name.size() == effect.size() && std::equal(name.begin(), name.end(), effect.begin(), [](char a, char b) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(a) == lower(b);
         });
}

}  // namespace

void TallyingSound::PlayEffect(std::string_view name) {
  // Between "Touch" and each "Del" the rules only mark and remove; the slide after a removal moves blocks
  // without adding or losing any, so the field's count tells each removal exactly.
  if (Named(name, "Touch")) {
    links_ = 0;
    blocks_ = BlocksOnField(state_);
  } else if (Named(name, "Del")) {
    ++links_;
    tally_.longest_chain = std::max(tally_.longest_chain, links_);
    const std::int64_t now = BlocksOnField(state_);
    tally_.removed += blocks_ - now;
    blocks_ = now;
  } else if (Named(name, "out")) {
    ++tally_.bombs;
    ++tally_.frozen;
  } else if (Named(name, "safe")) {
    ++tally_.bombs;
  }
  inner_.PlayEffect(name);
}

std::int64_t TicksOf(std::string_view script) {
  std::int64_t ticks = 0;
  while (!script.empty()) {
    const std::string_view line = script::TakeLine(script);
    if (script::CommandOf(line) != script::Word::kTick) continue;
    const auto words = script::Words(line);
    long count = words.size() == 1 ? 1 : 0;  // a bare "tick" is one, as the runner plays it
    if (words.size() == 2) std::from_chars(words[1].data(), words[1].data() + words[1].size(), count);
    ticks += count;
  }
  return ticks;
}

}  // namespace kvz::best
