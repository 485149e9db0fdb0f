// The keys: each arrow moves, swaps or drops the pair according to how it points against gravity.
#include <utility>

#include "game.h"
#include "key_codes.h"
#include "rules_board.h"

namespace kvz {
namespace {

struct Arrow {
  int dx;
  int dy;
};

bool ArrowOfKey(std::int16_t key_code, Arrow& arrow) {
  switch (key_code) {
    case keys::kLeft:
    case keys::kPad4: arrow = {-1, 0}; return true;
    case keys::kUp:
    case keys::kPad8: arrow = {0, -1}; return true;
    case keys::kRight:
    case keys::kPad6: arrow = {+1, 0}; return true;
    case keys::kDown:
    case keys::kPad2: arrow = {0, +1}; return true;
    default: return false;
  }
}

}  // namespace

void Game::HandleKey(std::int16_t key_code) {
  if (state_.KeyReady == kFalse) return;
  Arrow arrow{};
  if (!ArrowOfKey(key_code, arrow)) return;
  // The arrow along gravity drops, the one against it swaps, the two across it move that way.
  const GravityRule& rule = rules::RuleOf(state_.Gravity);
  if (arrow.dx == rule.dx && arrow.dy == rule.dy) {
    DropPair();
  } else if (arrow.dx == -rule.dx && arrow.dy == -rule.dy) {
    SwapPair();
  } else {
    MovePair(arrow.dx, arrow.dy);
  }
}

void Game::MovePair(int ox, int oy) {
  GameState& s = state_;
  const GravityRule& rule = rules::RuleOf(s.Gravity);
  // The pair's own cells are cleared first, so a block may move into the cell its partner leaves; a
  // refused move leaves them cleared and the next step writes the pair again.
  for (const Block& block : s.CurPair) rules::SetKind(s.Board, block.X, block.Y, 0);
  for (const Block& block : s.CurPair) {
    const int tx = block.X + ox;
    const int ty = block.Y + oy;
    if (tx < kFieldFirst || tx > kFieldLast || ty < kFieldFirst || ty > kFieldLast) return;
    if (rules::Occupied(s.Board, tx, ty)) return;
    if (rules::Occupied(s.Board, tx + rule.dx, ty + rule.dy)) return;
  }
  for (Block& block : s.CurPair) {
    block.X = static_cast<std::int16_t>(block.X + ox);
    block.Y = static_cast<std::int16_t>(block.Y + oy);
  }
}

void Game::SwapPair() {
  // Board keeps the old order until the next step or a drop writes the pair.
  std::swap(state_.CurPair[0].Kind, state_.CurPair[1].Kind);
}

void Game::DropPair() {
  GameState& s = state_;
  const GravityRule& rule = rules::RuleOf(s.Gravity);
  const int wall = rule.floor + (rule.vertical ? rule.dy : rule.dx);
  for (Block& block : s.CurPair) {
    int x = block.X + rule.dx;
    int y = block.Y + rule.dy;
    while (!rules::Occupied(s.Board, x, y) && (rule.vertical ? y : x) != wall) {
      x += rule.dx;
      y += rule.dy;
    }
    // When the cell in front is taken this is the block's own cell, even a spawn cell in the wall ring.
    rules::SetKind(s.Board, block.X, block.Y, 0);
    rules::SetKind(s.Board, x - rule.dx, y - rule.dy, block.Kind);
    block.X = static_cast<std::int16_t>(x - rule.dx);
    block.Y = static_cast<std::int16_t>(y - rule.dy);
  }
  s.Landed = kTrue;
  s.KeyReady = kFalse;
  RedrawBoard();
  ResolveBoard();
}

}  // namespace kvz
