// The quarter turn of gravity: bonus, level, thaw, the slide to the new floor and the raised resolution.
#include "arith.h"
#include "game.h"
#include "rules_board.h"

namespace kvz {
namespace {

constexpr std::int64_t kBonusPerPoint = 50;
constexpr std::int16_t kLastGainLevel = 15;  // from level 16 on the gain stays as it was

}  // namespace

void Game::RotateGravity() {
  GameState& s = state_;
  // Formed in 64 bits and saturated, where a 16-bit product would overflow above a gauge of 755.
  s.Points = arith::SaturateInt32(s.Points + (std::int64_t{s.GravityGauge} - kGaugeFull) * kBonusPerPoint);
  ShowPoints();
  s.GravityGauge = 0;
  s.DangerCount = static_cast<std::int16_t>(s.DangerCount / 2);  // the remainder is dropped
  ports_.panel.SetArrowVisible(s.Gravity, false);
  if (s.Gravity == 3) {
    s.Gravity = 0;
    s.Level = arith::SaturateInt16(s.Level + 1);
    if (s.Level <= kLastGainLevel) s.GaugeGain = arith::SaturateInt16(20 - s.Level);
  } else {
    s.Gravity = static_cast<std::int16_t>(s.Gravity + 1);
  }
  ports_.panel.SetArrowVisible(s.Gravity, true);
  ports_.panel.SetBarWidth(Bar::shpG, kEmptyBar);

  // A cell thawed to 0 here slides at once; one still frozen stays put.
  for (int row = kFieldFirst; row <= kFieldLast; ++row) {
    for (int column = kFieldFirst; column <= kFieldLast; ++column) {
      Block& cell = rules::Cell(s.Board, column, row);
      if (cell.Lock > 0) cell.Lock = static_cast<std::int16_t>(cell.Lock - 1);
    }
  }
  if (SettleBoard(s.Gravity)) ports_.sound.PlayEffect("Fall");
  RedrawBoard();  // in any case: thawed cells change their tiles

  // The raise compounds while turns nest; each turn puts back the gain it found.
  const std::int16_t remembered = s.GaugeGain;
  s.GaugeGain = arith::SaturateInt16(arith::HalfToEven(3 * std::int64_t{remembered}));
  ResolveBoard();
  s.GaugeGain = remembered;
}

}  // namespace kvz
