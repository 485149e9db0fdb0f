// Tile names of cells, their sheet positions and the preview arrangement.
#include "tiles.h"

#include <cstddef>

namespace kvz {
namespace {

// Names are stored in lower case so that a lookup only has to fold the name it is given.
struct NamedTile {
  std::string_view lower_name;
  SheetCell cell;
};

// Compared in this order; the first equal name wins.
constexpr std::array<NamedTile, 16> kSheet{{
    {"bg_0", {2, 3}},
    {"bg_1", {3, 3}},
    {"world_0", {0, 0}},
    {"world_1", {1, 0}},
    {"sand_0", {2, 0}},
    {"sand_1", {3, 0}},
    {"magma_0", {0, 1}},
    {"magma_1", {1, 1}},
    {"jari_0", {2, 1}},
    {"jari_1", {3, 1}},
    {"green_0", {0, 2}},
    {"green_1", {1, 2}},
    {"stone_0", {2, 2}},
    {"stone_1", {3, 2}},
    {"ruby_0", {0, 3}},
    {"ruby_1", {1, 3}},
}};

// Indexed by Kind, then by the greyed flag; row 0 is the empty cell, and both its entries are
// "BG_1", so an empty cell never shows greyed.
constexpr std::array<std::array<std::string_view, 2>, 8> kKindTiles{{
    {"BG_1", "BG_1"},
    {"World_0", "World_1"},
    {"Sand_0", "Sand_1"},
    {"Magma_0", "Magma_1"},
    {"Jari_0", "Jari_1"},
    {"Green_0", "Green_1"},
    {"Stone_0", "Stone_1"},
    {"Ruby_0", "Ruby_1"},
}};

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `name` is folded, so `lower` must already be lower case; the folding is ASCII only, so any
// other byte matches only itself.
bool EqualsIgnoringCase(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiLower(name[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view TileName(std::int16_t kind, bool greyed) {
  // An out-of-range kind falls back to kind 0's normal entry, "BG_1".
  if (kind < 0 || kind > 7) return kKindTiles[0][0];
  return kKindTiles[static_cast<std::size_t>(kind)][greyed ? 1 : 0];
}

// Any nonzero Lock greys the cell, but Mark greys it only when it equals kTrue exactly.
std::string_view CellTileName(const Block& cell) { return TileName(cell.Kind, cell.Lock != 0 || cell.Mark == kTrue); }

SheetCell TileSheetCell(std::string_view name) {
  for (const NamedTile& tile : kSheet) {
    if (EqualsIgnoringCase(name, tile.lower_name)) return tile.cell;
  }
  // (0, 0) is also where "world_0" lies, so a miss draws that tile.
  return SheetCell{0, 0};
}

std::array<PreviewTile, 2> PreviewLayout(const Pair& next, std::int16_t gravity) {
  // A negative gravity gives a remainder of -1 and is laid out as horizontal; for gravity 0 the
  // blocks go to (0, 16) and (32, 16), and for gravity 1 to (16, 0) and (16, 32).
  const bool vertical = (gravity % 2) == 0;
  std::array<PreviewTile, 2> tiles{};
  for (int i = 0; i < 2; ++i) {
    PreviewTile& tile = tiles[static_cast<std::size_t>(i)];
    tile.name = TileName(next[static_cast<std::size_t>(i)].Kind, false);
    tile.x = vertical ? 32 * i : 16;
    tile.y = vertical ? 16 : 32 * i;
  }
  return tiles;
}

}  // namespace kvz
