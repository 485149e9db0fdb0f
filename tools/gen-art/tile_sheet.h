// The 128 x 128 tile sheet: seven kinds of block, each beside its greyed twin, then the two grounds.
#pragma once

#include <QImage>

#include "tiles.h"

namespace kvz::art {

inline constexpr int kTile = 32;
inline constexpr int kSheet = 4 * kTile;
inline constexpr int kKinds = 7;

// Where each tile goes is where the game looks for it: kind 1..7's normal or greyed tile, and the two grounds.
inline SheetCell KindCell(int kind, bool greyed)
{
    return TileSheetCell(TileName(static_cast<std::int16_t>(kind), greyed));
}
inline SheetCell WallCell()
{
    return TileSheetCell("BG_0");
}
inline SheetCell FloorCell()
{
    return TileSheetCell("BG_1");
}

QImage MakeTileSheet();

// One 32 x 32 tile cut from a sheet.
QImage TileAt(const QImage& sheet, SheetCell cell);

} // namespace kvz::art
