// Which tile shows a cell, where a named tile lies on the sheet, and where the preview pair goes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "block.h"

namespace kvz {

// Tile name of a field cell's contents: "BG_1" when empty, else the kind's normal ("_0") or greyed ("_1")
// tile. A kind outside 1..7 never occurs in play and shows as the empty field.
std::string_view TileName(std::int16_t kind, bool greyed);

// The tile a field cell shows: greyed while frozen or marked; an empty cell is "BG_1" whatever it carries.
std::string_view CellTileName(const Block& cell);

struct SheetCell {
  int column = 0;  // 0..3, times 32 pixels across
  int row = 0;     // 0..3, times 32 pixels down
  friend bool operator==(const SheetCell&, const SheetCell&) = default;
};

// Sheet position of a tile name in any mix of case; an unknown or empty name gives "World_0" at (0, 0).
SheetCell TileSheetCell(std::string_view name);

struct PreviewTile {
  std::string_view name;  // always a normal tile
  int x = 0;              // pixels inside picNext's 64 x 64 drawing area
  int y = 0;
};

// The two tiles of the preview in drawing order (block 0, then block 1), arranged as the spawn cells of
// `gravity`: side by side for vertical gravity, one above the other for horizontal gravity.
std::array<PreviewTile, 2> PreviewLayout(const Pair& next, std::int16_t gravity);

// Where the preview's wall background goes, before the pair is drawn over it.
constexpr std::string_view kPreviewBackgroundTile = "BG_0";
constexpr std::array<std::array<int, 2>, 4> kPreviewBackground{{{0, 0}, {32, 0}, {0, 32}, {32, 32}}};

}  // namespace kvz
