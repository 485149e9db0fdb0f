// The cell and pair record, and the 16 x 16 board that every rule works on.
#pragma once

#include <array>
#include <cstdint>

namespace kvz {

// Flags are 16-bit, -1 for true and 0 for false, because stored state and the driver's dump show them so.
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;

constexpr int kBoardSize = 16;  // rows and columns 0..15; 0 and 15 are the wall ring
constexpr int kFieldFirst = 1;
constexpr int kFieldLast = 14;

// One record serves as a board cell (Kind, Lock, Mark) and as a block of a pair (X, Y, Kind).
struct Block {
  std::int16_t X = 0;
  std::int16_t Y = 0;
  std::int16_t Kind = 0;  // 0 empty, 1..7 World, Sand, Magma, Jari, Green, Stone, Ruby
  std::int16_t Lock = 0;  // frozen counter of the cell; above 0 the cell is frozen
  std::int16_t Mark = 0;  // -1 marked for removal (or greyed at game over)

  friend bool operator==(const Block&, const Block&) = default;
};

// Indexed row first: Board[Y][X].
using Grid = std::array<std::array<Block, kBoardSize>, kBoardSize>;
using Pair = std::array<Block, 2>;

constexpr bool IsWall(int column, int row) {
  return row == 0 || row == kBoardSize - 1 || column == 0 || column == kBoardSize - 1;
}

}  // namespace kvz
