// Bringing in a new pair and the tick: the danger drop, the step of the falling pair and its landing.
#include <cmath>

#include "arith.h"
#include "game.h"
#include "rules_board.h"

namespace kvz {
namespace {

constexpr std::int16_t kDangerPeriod = 200;
constexpr int kDangerFirst = 5;  // danger drops hit rows and columns 5..10
constexpr int kDangerSpan = 6;
constexpr std::int16_t kDangerLock = 2;

// floor(r * n) + 1, kept inside 1..n even if a generator breaks its [0, 1) promise.
int DrawUpTo(Random& random, int n) {
  const int k = static_cast<int>(std::floor(random.Draw() * n)) + 1;
  if (k < 1) return 1;
  if (k > n) return n;
  return k;
}

}  // namespace

void Game::SpawnPair() {
  GameState& s = state_;
  ports_.random.Reseed();
  int kinds = s.Level + 3;
  if (kinds > 7) kinds = 7;
  if (kinds < 1) kinds = 1;  // a level below -2 never occurs; one kind is the least that can be drawn
  const int k1 = DrawUpTo(ports_.random, kinds);
  const int k2 = DrawUpTo(ports_.random, kinds);

  const GravityRule& rule = rules::RuleOf(s.Gravity);
  s.NextPair[0].X = rule.spawn0_x;
  s.NextPair[0].Y = rule.spawn0_y;
  s.NextPair[1].X = rule.spawn1_x;
  s.NextPair[1].Y = rule.spawn1_y;
  s.CurPair = s.NextPair;

  // Only a block a drop left in the wall ring can stand on a spawn cell.
  if (rules::Occupied(s.Board, s.CurPair[0].X, s.CurPair[0].Y) ||
      rules::Occupied(s.Board, s.CurPair[1].X, s.CurPair[1].Y)) {
    EndGame();
    return;
  }

  s.NextPair[0].Kind = static_cast<std::int16_t>(k1);
  s.NextPair[1].Kind = static_cast<std::int16_t>(k2);
  s.NextPair[0].Lock = 0;
  s.NextPair[1].Lock = 0;

  if (s.FirstSpawn != kFalse) {
    // The first spawn of a game runs twice, so the pair shown before the game never reaches the board.
    s.FirstSpawn = kFalse;
    SpawnPair();
  } else {
    RedrawBoard();
    DrawNextPair();
  }
  s.Landed = kFalse;
  s.KeyReady = kTrue;
}

void Game::GameTick() {
  CountDanger();
  if (state_.Landed != kFalse) {
    SpawnPair();
    return;
  }
  StepPair();
}

void Game::CountDanger() {
  GameState& s = state_;
  s.DangerCount = arith::SaturateInt16(s.DangerCount + 1);
  if (s.DangerCount == kDangerPeriod) {
    // Column first, then row, each from a fresh draw.
    const int bx = static_cast<int>(std::floor(ports_.random.Draw() * kDangerSpan)) + kDangerFirst;
    const int by = static_cast<int>(std::floor(ports_.random.Draw() * kDangerSpan)) + kDangerFirst;
    if (rules::InArray(bx, by) && rules::Cell(s.Board, bx, by).Kind != 0) {
      rules::Cell(s.Board, bx, by).Lock = kDangerLock;
      ports_.sound.PlayEffect("out");
    } else {
      ports_.sound.PlayEffect("safe");
    }
    s.DangerCount = 0;
  }
  ports_.panel.SetBarWidth(Bar::shpD, static_cast<double>(s.DangerCount / 2));
}

void Game::StepPair() {
  GameState& s = state_;
  s.KeyReady = kFalse;
  const GravityRule& rule = rules::RuleOf(s.Gravity);
  const int dx = rule.dx;
  const int dy = rule.dy;

  // Checked on every step, though only a newly spawned pair can fail it.
  if (rules::Occupied(s.Board, s.CurPair[0].X + dx, s.CurPair[0].Y + dy) ||
      rules::Occupied(s.Board, s.CurPair[1].X + dx, s.CurPair[1].Y + dy)) {
    EndGame();
    return;
  }

  for (int i = 0; i < 2; ++i) {
    Block& block = s.CurPair[static_cast<std::size_t>(i)];
    block.X = static_cast<std::int16_t>(block.X + dx);
    block.Y = static_cast<std::int16_t>(block.Y + dy);
    const int along = rule.vertical ? block.Y : block.X;
    const bool rests = along == rule.floor || rules::Occupied(s.Board, block.X + dx, block.Y + dy);
    if (!rests) {
      rules::SetKind(s.Board, block.X - dx, block.Y - dy, 0);
      rules::SetKind(s.Board, block.X, block.Y, block.Kind);
      continue;
    }
    LandPair(i);
    s.Landed = kTrue;
    break;
  }

  RedrawBoard();
  if (s.Landed != kFalse) {
    s.KeyReady = kFalse;
    ResolveBoard();
  } else {
    s.KeyReady = kTrue;
  }
}

void Game::LandPair(int resting) {
  GameState& s = state_;
  const GravityRule& rule = rules::RuleOf(s.Gravity);
  const int dx = rule.dx;
  const int dy = rule.dy;
  Block& rest = s.CurPair[static_cast<std::size_t>(resting)];
  rules::SetKind(s.Board, rest.X - dx, rest.Y - dy, 0);
  rules::SetKind(s.Board, rest.X, rest.Y, rest.Kind);

  Block& other = s.CurPair[resting == 0 ? 1U : 0U];
  int from_x = 0;  // the cell the other block is cleared from
  int from_y = 0;
  int x = 0;  // where its scan starts
  int y = 0;
  if (resting == 0) {
    // Block 1 has not stepped yet: it takes its step now, on positions only.
    from_x = other.X;
    from_y = other.Y;
    other.X = static_cast<std::int16_t>(other.X + dx);
    other.Y = static_cast<std::int16_t>(other.Y + dy);
    x = other.X;
    y = other.Y;
  } else {
    // Block 0 was stepped and written this tick; its scan starts one cell beyond it.
    from_x = other.X;
    from_y = other.Y;
    x = other.X + dx;
    y = other.Y + dy;
  }

  // Up to and including the wall cell one step beyond the floor line, which stops the scan whatever it holds.
  const int wall = rule.floor + (rule.vertical ? dy : dx);
  while (!rules::Occupied(s.Board, x, y) && (rule.vertical ? y : x) != wall) {
    x += dx;
    y += dy;
  }
  const int end_x = x - dx;
  const int end_y = y - dy;
  rules::SetKind(s.Board, from_x, from_y, 0);
  rules::SetKind(s.Board, end_x, end_y, other.Kind);
  other.X = static_cast<std::int16_t>(end_x);
  other.Y = static_cast<std::int16_t>(end_y);
}

}  // namespace kvz
