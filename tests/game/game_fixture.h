// Test helpers for the rules: boards from character grids and a fixture wiring the recording ports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "block.h"
#include "game.h"
#include "game_state.h"
#include "ports.h"
#include "recording_ports.h"

namespace kvz::test {

using Rows = std::vector<std::string>;

// Sixteen lines of sixteen characters, row 0 first: '.' or '0' empty, '1'..'9' the value.
inline std::vector<std::vector<std::int16_t>> ParseDigits(const Rows& rows) {
  EXPECT_EQ(rows.size(), 16U) << "a board has sixteen lines";
  std::vector<std::vector<std::int16_t>> values(16, std::vector<std::int16_t>(16, 0));
  for (std::size_t y = 0; y < rows.size() && y < 16; ++y) {
    EXPECT_EQ(rows[y].size(), 16U) << "line " << y << " needs sixteen characters";
    for (std::size_t x = 0; x < rows[y].size() && x < 16; ++x) {
      const char c = rows[y][x];
      if (c >= '1' && c <= '9') values[y][x] = static_cast<std::int16_t>(c - '0');
    }
  }
  return values;
}

// Kinds from one grid, locks from an optional second one.
inline Grid MakeBoard(const Rows& kinds, const Rows& locks = {}) {
  Grid board{};
  const auto k = ParseDigits(kinds);
  for (std::size_t y = 0; y < 16; ++y)
    for (std::size_t x = 0; x < 16; ++x) board[y][x].Kind = k[y][x];
  if (!locks.empty()) {
    const auto l = ParseDigits(locks);
    for (std::size_t y = 0; y < 16; ++y)
      for (std::size_t x = 0; x < 16; ++x) board[y][x].Lock = l[y][x];
  }
  return board;
}

// The board's kinds back as sixteen lines, for readable comparisons.
inline Rows KindRows(const Grid& board) {
  Rows rows;
  for (const auto& line : board) {
    std::string text;
    for (const Block& cell : line) text += cell.Kind == 0 ? '.' : static_cast<char>('0' + cell.Kind);
    rows.push_back(text);
  }
  return rows;
}

inline Rows MarkRows(const Grid& board) {
  Rows rows;
  for (const auto& line : board) {
    std::string text;
    for (const Block& cell : line) text += cell.Mark == kTrue ? 'x' : '.';
    rows.push_back(text);
  }
  return rows;
}

inline Rows EmptyRows() { return Rows(16, std::string(16, '.')); }

// Cell of a lane across gravity at a depth along it: depth 0 is the spawn side's wall line, 14 the floor
// line, 15 the wall beyond it; lanes 7 and 8 are the spawn lanes of blocks 0 and 1 under every gravity.
struct Xy {
  int x;
  int y;
  friend bool operator==(const Xy&, const Xy&) = default;
};
inline Xy CellAt(std::int16_t gravity, int depth, int lane) {
  switch (gravity) {
    case 0: return {lane, depth};
    case 1: return {15 - depth, lane};
    case 2: return {lane, 15 - depth};
    default: return {depth, lane};
  }
}

inline std::ostream& operator<<(std::ostream& out, const Xy& cell) {
  return out << "(" << cell.x << ", " << cell.y << ")";
}

// The recording ports with everything recorded, tiles too, and the gauge gain noted whenever "Touch"
// plays; an empty random queue hands out 0.
class RecordingPorts final : public sim::RecordingPorts {
 public:
  RecordingPorts() {
    record_everything = true;
    draw_when_empty = 0.0;
    SetIntervalQuietly(200);
  }

  void PlayEffect(std::string_view name) override {
    if (state != nullptr && name == "Touch") gains_at_touch.push_back(state->GaugeGain);
    sim::RecordingPorts::PlayEffect(name);
  }

  void QueueDraws(std::initializer_list<double> values) {
    for (const double value : values) AppendDraw(value);
  }

  const GameState* state = nullptr;
  std::vector<std::int16_t> gains_at_touch;  // GaugeGain whenever "Touch" plays, when `state` is set
};

// A game on a recording port set; a board is loaded so that the screen already shows it.
class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    state.Level = 1;
    state.GaugeGain = 20;
    ports.state = &state;
  }

  void Load(const Rows& kinds, const Rows& locks = {}) {
    state.Board = MakeBoard(kinds, locks);
    state.ShownBoard = state.Board;
  }

  // Puts a falling pair on the board at two cells, as a previous step would have left it.
  void PlaceFallingPair(Xy block0, std::int16_t kind0, Xy block1, std::int16_t kind1) {
    state.CurPair[0] = Block{static_cast<std::int16_t>(block0.x), static_cast<std::int16_t>(block0.y), kind0, 0, 0};
    state.CurPair[1] = Block{static_cast<std::int16_t>(block1.x), static_cast<std::int16_t>(block1.y), kind1, 0, 0};
    state.Board[static_cast<std::size_t>(block0.y)][static_cast<std::size_t>(block0.x)].Kind = kind0;
    state.Board[static_cast<std::size_t>(block1.y)][static_cast<std::size_t>(block1.x)].Kind = kind1;
    state.ShownBoard = state.Board;
    state.Landed = kFalse;
    state.KeyReady = kTrue;
  }

  Block& At(int x, int y) { return state.Board[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]; }

  GameState state;
  RecordingPorts ports;
  Ports bundle{ports, ports, ports, ports, ports, ports, ports, ports};
  Game game{state, bundle, ports};
};

using Lines = std::vector<std::string>;

}  // namespace kvz::test
