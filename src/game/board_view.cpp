// The field's drawing: the full reset at a new game, the redraw of changed cells, and the preview.
#include "game.h"
#include "rules_board.h"
#include "tiles.h"

namespace kvz {

void Game::ClearBoard() {
  GameState& s = state_;
  for (int row = 0; row < kBoardSize; ++row) {
    for (int column = 0; column < kBoardSize; ++column) {
      ports_.display.DrawTile(IsWall(column, row) ? "BG_0" : "BG_1", static_cast<std::int16_t>(column),
                              static_cast<std::int16_t>(row));
      rules::Cell(s.Board, column, row) = Block{};
      rules::Cell(s.ShownBoard, column, row) = Block{};
    }
  }
  ports_.display.RefreshAfterClear();
}

void Game::RedrawBoard() {
  GameState& s = state_;
  int drawn = 0;
  // The wall ring is never redrawn: a block a drop left there stays hidden behind its brick.
  for (int row = kFieldFirst; row <= kFieldLast; ++row) {
    for (int column = kFieldFirst; column <= kFieldLast; ++column) {
      const Block& cell = rules::Cell(s.Board, column, row);
      Block& shown = rules::Cell(s.ShownBoard, column, row);
      if (cell.Kind != shown.Kind || cell.Lock != shown.Lock || cell.Mark != shown.Mark) {
        ports_.display.DrawTile(CellTileName(cell), static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
        ++drawn;
      }
      shown = cell;
    }
  }
  ports_.display.RefreshAfterRedraw(drawn);
}

void Game::DrawNextPair() { ports_.display.DrawNextPair(state_.NextPair, state_.Gravity); }

}  // namespace kvz
