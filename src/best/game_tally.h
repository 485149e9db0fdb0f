// What the statistics need from a game that the rules keep nowhere: its chains, the blocks removed and
// the bombs, read from the effects the rules play and the board they play them over.
#pragma once

#include <cstdint>

#include "game_state.h"
#include "ports.h"

namespace kvz::best {

struct Tally {
  std::int32_t longest_chain = 0;
  std::int64_t removed = 0;
  std::int64_t bombs = 0;
  std::int64_t frozen = 0;
};

// The effects as the rules play them, each passed on and also counted: "Touch" opens a chain, each
// "Del" is one of its links (the blocks gone since the last look are its removal), "out" is a bomb that
// froze a block and "safe" one that hit an empty cell.
class TallyingSound final : public Sound {
 public:
  TallyingSound(Sound& inner, const GameState& state) : inner_(inner), state_(state) {}
  void PlayEffect(std::string_view name) override;
  void PlayWaveSync(const std::string& path) override { inner_.PlayWaveSync(path); }

  const Tally& tally() const { return tally_; }
  // Starts counting a new game.
  void Reset() { tally_ = {}; }

 private:
  Sound& inner_;
  const GameState& state_;
  Tally tally_;
  std::int32_t links_ = 0;
  std::int64_t blocks_ = 0;  // on the field at the last look
};

// The ticks of a recorded game's "tick" lines, summed: the ticks it lasted.
std::int64_t TicksOf(std::string_view script);

}  // namespace kvz::best
