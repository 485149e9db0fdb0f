// Lines of three, the slide along gravity, and the chain loop with its score and gauge.
#include <array>

#include "arith.h"
#include "game.h"
#include "rules_board.h"

namespace kvz {
namespace {

struct Offset {
  int ox;
  int oy;
};

// The eight neighbours in the order they are looked at; the centre is skipped.
constexpr std::array<Offset, 8> kDirections{{
    {-1, +1},
    {0, +1},
    {+1, +1},
    {-1, 0},
    {+1, 0},
    {-1, -1},
    {0, -1},
    {+1, -1},
}};

constexpr std::int64_t kPointsPerMatch = 50;

}  // namespace

std::int16_t Game::FindMatches() {
  Grid& board = state_.Board;
  std::int16_t count = 0;
  for (int row = kFieldFirst; row <= kFieldLast; ++row) {
    for (int column = kFieldFirst; column <= kFieldLast; ++column) {
      const Block& start = rules::Cell(board, column, row);
      const std::int16_t c = start.Kind;
      if (start.Lock != 0 || c == 0) continue;
      for (const Offset& d : kDirections) {
        // A field cell's first neighbour always lies inside the array.
        Block& first = rules::Cell(board, column + d.ox, row + d.oy);
        if (first.Kind != c || first.Lock != 0) continue;
        const int x2 = column + 2 * d.ox;
        const int y2 = row + 2 * d.oy;
        if (!rules::InArray(x2, y2)) continue;  // a look past the edge is no match
        Block& second = rules::Cell(board, x2, y2);
        if (second.Kind != c || second.Lock != 0) continue;
        // The start cell is marked by the find from the line's other end.
        first.Mark = kTrue;
        second.Mark = kTrue;
        count = arith::SaturateInt16(count + 3);
      }
    }
  }
  return count;
}

bool Game::SettleBoard(std::int16_t gravity) {
  Grid& board = state_.Board;
  const GravityRule& rule = rules::RuleOf(gravity);
  bool moved = false;
  // Lines are visited from the side away from the floor, so a block that moved is met again in its new
  // line within the same sweep. Fourteen sweeps always, with no early stop.
  const int step = rule.vertical ? rule.dy : rule.dx;
  const int first_line = rule.floor - 13 * step;
  const int last_line = rule.floor - step;
  for (int sweep = 0; sweep < 14; ++sweep) {
    for (int line = first_line;; line += step) {
      for (int across = kFieldFirst; across <= kFieldLast; ++across) {
        const int x = rule.vertical ? across : line;
        const int y = rule.vertical ? line : across;
        Block& source = rules::Cell(board, x, y);
        Block& target = rules::Cell(board, x + rule.dx, y + rule.dy);
        // Only Kind moves: Lock and Mark belong to the cell.
        if (source.Kind != 0 && source.Lock == 0 && target.Kind == 0 && target.Lock == 0) {
          target.Kind = source.Kind;
          source.Kind = 0;
          moved = true;
        }
      }
      if (line == last_line) break;
    }
  }
  return moved;
}

void Game::ResolveBoard() {
  GameState& s = state_;
  ports_.sound.PlayEffect("Touch");
  std::int16_t pass = 0;
  for (;;) {
    pass = arith::SaturateInt16(pass + 1);
    const std::int16_t n = FindMatches();
    if (n == 0) break;
    RedrawBoard();
    // Field cells only: a block a drop left in the wall ring keeps its Kind and Mark.
    for (int row = kFieldFirst; row <= kFieldLast; ++row) {
      for (int column = kFieldFirst; column <= kFieldLast; ++column) {
        Block& cell = rules::Cell(s.Board, column, row);
        if (cell.Mark == kTrue) {
          cell.Kind = 0;
          cell.Mark = 0;
          cell.Lock = 0;
        }
      }
    }
    RedrawBoard();
    ports_.sound.PlayEffect("Del");
    if (SettleBoard(s.Gravity)) {
      RedrawBoard();
      ports_.sound.PlayEffect("Fall");
    }
    s.Points = arith::SaturateInt32(s.Points + kPointsPerMatch * n * pass);
    ShowPoints();
    // Gauge + gain / 2 + 2 (pass - 1), the half kept and then rounded with ties to even.
    const std::int64_t twice = 2 * std::int64_t{s.GravityGauge} + s.GaugeGain + 4 * (std::int64_t{pass} - 1);
    s.GravityGauge = arith::SaturateInt16(arith::HalfToEven(twice));
    ports_.panel.SetBarWidth(Bar::shpG, static_cast<double>(s.GravityGauge));
  }
  RedrawBoard();
  // Tested only after the chain: a gauge that passed 100 midway keeps growing and the overshoot is paid.
  if (s.GravityGauge >= kGaugeFull) RotateGravity();
}

}  // namespace kvz
