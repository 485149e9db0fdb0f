// The 128 x 128 tile sheet: seven kinds of block, each beside its greyed twin, then the two grounds.
#pragma once

#include <QImage>

namespace kvz::art {

inline constexpr int kTile = 32;
inline constexpr int kSheet = 4 * kTile;
inline constexpr int kKinds = 7;

// Sheet cell (column, row) of kind 1..7's normal tile; its greyed tile stands one column to the right.
inline constexpr int KindColumn(int kind) { return 2 * ((kind - 1) % 2); }
inline constexpr int KindRow(int kind) { return (kind - 1) / 2; }
inline constexpr int kWallColumn = 2;   // "BG_0"
inline constexpr int kFloorColumn = 3;  // "BG_1"
inline constexpr int kGroundRow = 3;

QImage MakeTileSheet();

// One 32 x 32 tile cut from a sheet.
QImage TileAt(const QImage& sheet, int column, int row);

}  // namespace kvz::art
