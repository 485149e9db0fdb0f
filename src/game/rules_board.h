// Board access shared by the rule files: guarded look-ups and the gravity rule of a state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "block.h"
#include "gravity.h"

namespace kvz::rules {

constexpr bool InArray(int column, int row) {
  return column >= 0 && column < kBoardSize && row >= 0 && row < kBoardSize;
}

inline Block& Cell(Grid& board, int column, int row) {
  return board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

inline const Block& Cell(const Grid& board, int column, int row) {
  return board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// The falling pair's tests look at Kind only; a cell past the array counts as occupied, so a scan or a
// landing test stops there and an entry check ends the game rather than reading outside the board.
inline bool Occupied(const Grid& board, int column, int row) {
  return !InArray(column, row) || Cell(board, column, row).Kind != 0;
}

// A write past the array is dropped; in play every write lies inside it.
inline void SetKind(Grid& board, int column, int row, std::int16_t kind) {
  if (InArray(column, row)) Cell(board, column, row).Kind = kind;
}

// Gravity is 0..3 in play; masking keeps a stray value from indexing past the table.
inline const GravityRule& RuleOf(std::int16_t gravity) { return kGravity[static_cast<std::size_t>(gravity) & 3U]; }

}  // namespace kvz::rules
