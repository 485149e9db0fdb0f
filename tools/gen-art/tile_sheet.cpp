// The 128 x 128 tile sheet: seven kinds of block, each beside its greyed twin, then the two grounds.
#include "tile_sheet.h"

#include "prng.h"
#include "raster.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>

namespace kvz::art {
namespace {

using Pixel = std::function<Rgb(int x, int y)>;

// Calls pixel for every cell of a fresh kTile × kTile image, a row at a time with x running
// fastest. Several drawings draw from their Prng inside the callback, so this fixed order is what
// makes a seed give the same tile each run.
QImage Paint(const Pixel& pixel)
{
    QImage tile(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            tile.setPixel(x, y, ToQRgb(pixel(x, y)));
        }
    }
    return tile;
}

// A light top-left rim and a dark bottom-right rim, so two blocks of one kind side by side still read
// as two blocks.
Rgb Bevel(Rgb c, int x, int y, double strength)
{
    // The light rim is tested first, so the two corners that sit on both rims, (0, 31) and (31,
    // 0), come out light. At strength 0.5 the top and left edges move 15% toward white, and the
    // bottom and right edges keep 77.5% of their level.
    if (x == 0 || y == 0) {
        return Mix(c, FromHex(0xFFFFFF), 0.30 * strength);
    }
    if (x == kTile - 1 || y == kTile - 1) {
        return Scale(c, 1.0 - 0.45 * strength);
    }
    return c;
}

// The map, '#' for land; below it a band of ice.
constexpr std::array<std::string_view, 27> kMap = {
    "................................",
    "...........###......######......",
    ".######....###...#.###########..",
    "##########..#...################",
    ".#########......################",
    "..#########....#################",
    "...########...##################",
    "....#######...#################.",
    "....######....###.#############.",
    ".....#####...##.....##########..",
    ".....####...######..#########...",
    "......###..#########.#######....",
    ".......##..##########..####.....",
    "........#..##########...##......",
    ".........#...#######....#.#.....",
    "..........###..#####.....#.##...",
    ".........#####.#####......#.#...",
    ".........######.####..........#.",
    "..........#####.###.....#####...",
    "..........#####.###....######...",
    "...........####.##....#######...",
    "...........###..##.....######...",
    "...........###..........##...#..",
    "...........##............#...#..",
    "...........##...................",
    "............#...................",
    "............#...................",
};
// The ice starts at row 28, one row below the map's 27 rows, so row 27 is sea except where
// kIceEdge marks ice.
constexpr int kIceTop = 28;
// The ice's ragged top edge: '#' where the row just above the band is ice too.
constexpr std::string_view kIceEdge = "###.....####...........#####....";
// Checked at compile time so that Land and the ice test can index any row with x in 0..kTile-1 and
// never run past a string.
constexpr bool MapRowsFit()
{
    for (const std::string_view row : kMap) {
        if (row.size() != kTile) {
            return false;
        }
    }
    return kIceEdge.size() == kTile;
}
static_assert(MapRowsFit(), "every row of the map is one tile wide");

// Columns wrap, so x = -1 reads column 31 and the coast of a tile matches its left and right
// neighbours. Rows outside the map count as sea, which is what makes the bottom map row a coast.
bool Land(int x, int y)
{
    if (y < 0 || y >= static_cast<int>(kMap.size())) {
        return false;
    }
    return kMap[static_cast<std::size_t>(y)][static_cast<std::size_t>((x + kTile) % kTile)] == '#';
}

// Builds the relief noise from prng first. After that it draws one wobble for every pixel,
// whatever that pixel turns out to be, so the sequence of draws does not depend on the map.
QImage World(Prng& prng)
{
    const TileNoise relief(prng, 6);
    const Rgb sea = FromHex(0x2A64C0);
    const Rgb shallow = FromHex(0x4A8AD8);
    const Rgb ochre = FromHex(0xD88A2A);
    const Rgb highland = FromHex(0xA85E1C);
    const Rgb ice = FromHex(0xF4ECCC);
    return Paint([&](int x, int y) {
        const double wobble = prng.Range(-0.06, 0.06);
        // Ice covers every row from kIceTop down, plus the cells of the row above that kIceEdge
        // marks. Its wobble is halved, so the ice stays flatter than the land.
        if (y >= kIceTop || (y == kIceTop - 1 && kIceEdge[static_cast<std::size_t>(x)] == '#')) {
            return Bevel(Scale(ice, 1.0 + wobble * 0.5), x, y, 1.0);
        }
        if (Land(x, y)) {
            // Any land pixel with a sea 4-neighbour is coast, and this includes a neighbour beyond
            // the map's rows.
            const bool coast = !Land(x - 1, y) || !Land(x + 1, y) || !Land(x, y - 1) || !Land(x, y + 1);
            // The noise is stretched and shifted before the clamp, so all At values below about
            // 0.32 give pure ochre. For example, At = 0.5 gives 0.5 × 1.4 − 0.45 = 0.25 of the way
            // toward highland.
            Rgb c = Mix(ochre, highland, std::clamp(relief.At(x / 32.0, y / 32.0) * 1.4 - 0.45, 0.0, 1.0));
            if (coast) {
                c = Mix(c, FromHex(0xF0B050), 0.35);
            }
            return Bevel(Scale(c, 1.0 + wobble), x, y, 1.0);
        }
        // Sea that touches land in one of the four directions becomes the shallow colour.
        const bool near = Land(x - 1, y) || Land(x + 1, y) || Land(x, y - 1) || Land(x, y + 1);
        return Bevel(Scale(near ? shallow : sea, 1.0 + wobble * 0.5), x, y, 1.0);
    });
}

// Each pixel's grain is picked first and the light is laid over afterwards, so the spill pass can
// copy whole grains between pixels.
QImage Sand(Prng& prng)
{
    const std::array<Rgb, 4> grains = {FromHex(0xCFA46C), FromHex(0xE0862E), FromHex(0xF6E2B4), FromHex(0x5C3A1E)};
    const std::array<double, 4> odds = {0.38, 0.24, 0.24, 0.14};
    std::array<std::array<int, kTile>, kTile> pick{};
    for (auto& row : pick) {
        for (int& p : row) {
            double u = prng.Unit();
            p = 0;
            // This walks the cumulative odds. With u = 0.5 it moves past grain 0 (0.38) and stops
            // at grain 1, since 0.12 < 0.24. The p < 3 bound makes the last grain take whatever
            // remains.
            while (p < 3 && u >= odds[static_cast<std::size_t>(p)]) {
                u -= odds[static_cast<std::size_t>(p)];
                ++p;
            }
        }
    }
    // Coarse grains: a third of the grains spill into the pixel to their right or below.
    for (int y = kTile - 1; y >= 0; --y) {
        // Both loops run from the bottom-right corner backward. A spill writes only to a pixel at
        // or after the current one, which has already been visited, so a copied grain never
        // spreads a second time. At the right edge nx clamps to x, so the pixel either stays put
        // or copies downward.
        for (int x = kTile - 1; x >= 0; --x) {
            if (prng.Unit() < 0.33) {
                const int nx = std::min(x + 1, kTile - 1);
                const int ny = prng.Unit() < 0.5 ? y : std::min(y + 1, kTile - 1);
                pick[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)] =
                    pick[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            }
        }
    }
    return Paint([&](int x, int y) {
        // Light falls from the top centre; the lower corners sink to near black.
        const double dx = (x - 15.5) / 15.5;
        const double dy = y / 31.0;
        // The horizontal distance is weighted by 0.55, so the light falls off faster downward than
        // sideways.
        const double dist = std::sqrt(dx * dx * 0.55 + dy * dy);
        // Near the top centre the light reaches 1.08 and clamps to 1. At the corner (0, 31) dist
        // is √1.55 ≈ 1.245, and 1.245^1.6 ≈ 1.42, so 1.08 − 1.108 < 0 clamps to 0.07.
        const double light = std::clamp(1.08 - 0.78 * std::pow(dist, 1.6), 0.07, 1.0);
        const Rgb grain =
            grains[static_cast<std::size_t>(pick[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])];
        return Bevel(Scale(grain, light), x, y, 0.5);
    });
}

// Distance from (x, y) to the polyline of a quadratic curve, sampled finely.
double DistanceToCurve(double x, double y, double x0, double y0, double cx, double cy, double x1, double y1)
{
    // Takes the nearest of 65 points spaced evenly in t along the quadratic Bézier. 1e9 only seeds
    // the minimum.
    double best = 1e9;
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        const double px = (1 - t) * (1 - t) * x0 + 2 * (1 - t) * t * cx + t * t * x1;
        const double py = (1 - t) * (1 - t) * y0 + 2 * (1 - t) * t * cy + t * t * y1;
        best = std::min(best, std::hypot(x - px, y - py));
    }
    return best;
}

QImage Magma(Prng& prng)
{
    const TileNoise flow(prng, 4);
    const TileNoise churn(prng, 8);
    const Rgb hollow = FromHex(0x3C0804);
    const Rgb deep = FromHex(0x9C140A);
    const Rgb orange = FromHex(0xF06414);
    const Rgb yellow = FromHex(0xFFD23C);
    const Rgb white = FromHex(0xFFFCE0);
    // Two noises of different cell counts are blended 60/40 with a ±0.05 jitter. The three bands
    // below split that value into colour ramps.
    return Paint([&](int x, int y) {
        const double n =
            0.6 * flow.At(x / 32.0, y / 32.0) + 0.4 * churn.At(x / 32.0, y / 32.0) + prng.Range(-0.05, 0.05);
        Rgb c;
        // Up to 0.22 the colour is pure hollow, and it reaches deep at 0.36. The middle band then
        // goes only 55% of the way to orange; for example n = 0.47 gives 0.11 / 0.22 × 0.55 =
        // 0.275.
        if (n < 0.36) {
            c = Mix(hollow, deep, std::clamp((n - 0.22) / 0.14, 0.0, 1.0));
        } else if (n < 0.58) {
            c = Mix(deep, orange, (n - 0.36) / 0.22 * 0.55);
        } else {
            // This band starts from the same 55% mix the middle band ends on, so n = 0.58 gives
            // one colour from either side, and it reaches full orange at n = 0.78.
            c = Mix(Mix(deep, orange, 0.55), orange, std::clamp((n - 0.58) / 0.2, 0.0, 1.0));
        }
        // The streak: from the upper middle, bending down to the right edge.
        const double d = DistanceToCurve(x + 0.5, y + 0.5, 14.0, -1.0, 19.0, 15.0, 33.0, 22.0);
        // The curve runs from (14, −1), above the tile, to (33, 22), past its right edge, so the
        // streak enters and leaves through the edges. Distances are taken from pixel centres.
        if (d < 1.1) {
            c = Mix(yellow, white, 1.0 - d / 1.1);
        } else if (d < 3.2) {
            // The halo weight is 0.9 at d = 1.1 and falls to 0 at d = 3.2, so the core's yellow
            // blends into the lava without a step.
            c = Mix(c, yellow, std::pow(1.0 - (d - 1.1) / 2.1, 1.4) * 0.9);
        }
        return Bevel(c, x, y, 0.6);
    });
}

QImage Jari(Prng& prng)
{
    const std::array<Rgb, 4> pebbles = {FromHex(0xF2F2F4), FromHex(0xC4C5C9), FromHex(0x8C8D93), FromHex(0x27272A)};
    QImage tile(kTile, kTile, QImage::Format_RGB32);
    tile.fill(ToQRgb(FromHex(0x56575C)));
    // Packed pebbles, each a small rounded lump lit from the top left.
    for (int i = 0; i < 300; ++i) {
        // Centres may lie up to one pixel outside the tile. Such pebbles are clipped at the edge
        // and do not wrap, and each pebble overwrites any pixels of earlier ones it overlaps.
        const double cx = prng.Range(-1, 33);
        const double cy = prng.Range(-1, 33);
        const double r = prng.Range(0.8, 2.0);
        const Rgb base = pebbles[static_cast<std::size_t>(prng.Below(4))];
        const double tint = prng.Range(-1.0, 1.0);
        // The tint moves red and blue in opposite directions by at most a few levels, so pebbles
        // of one shade differ slightly in hue.
        const Rgb tinted = {base.r - 2 * tint, base.g - 0.5 * tint, base.b + 3 * tint};
        for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
            for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
                if (x < 0 || y < 0 || x >= kTile || y >= kTile) {
                    continue;
                }
                const double dx = x + 0.5 - cx;
                const double dy = y + 0.5 - cy;
                const double d = std::hypot(dx, dy) / r;
                if (d > 1.0) {
                    continue;
                }
                // −dx − dy grows toward the upper left, which makes that side brighter. The d²
                // term darkens toward the rim. The centre keeps shade 1.0.
                const double shade = 1.0 + 0.18 * (-dx - dy) / r - 0.15 * d * d;
                tile.setPixel(x, y, ToQRgb(Scale(tinted, shade)));
            }
        }
    }
    // The bevel is applied to a copy of the finished pebble layer, converted from QRgb back to
    // Rgb.
    QImage out = tile;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const QRgb p = tile.pixel(x, y);
            out.setPixel(x, y,
                ToQRgb(Bevel(
                    Rgb{static_cast<double>(qRed(p)), static_cast<double>(qGreen(p)), static_cast<double>(qBlue(p))}, x,
                    y, 0.6)));
        }
    }
    return out;
}

QImage Green(Prng& prng)
{
    // Each column gets one brightness for its whole height, which gives the vertical grain under
    // the streaks.
    std::array<double, kTile> column_shade{};
    for (double& s : column_shade) {
        s = prng.Range(0.88, 1.08);
    }
    // Fine streaks: runs down single columns, mostly dark, a few light, of varying depth.
    std::array<std::array<double, kTile>, kTile> streak{};
    for (int i = 0; i < 34; ++i) {
        const int x = prng.Below(kTile);
        const int top = prng.Below(kTile) - 4;
        const int length = 3 + prng.Below(16);
        // Every fifth streak (i = 4, 9, …, 29, six of the 34) has depth −0.35 and is mixed toward
        // a lighter green; the rest darken. Only the dark ones draw a range from prng. Streaks
        // drawn later overwrite earlier ones where they overlap.
        const double depth = i % 5 == 4 ? -0.35 : prng.Range(0.45, 0.9);
        // top can be as low as −4, so streaks may start above the tile. The range is clipped to
        // rows 0..kTile−1.
        for (int y = std::max(0, top); y < std::min(kTile, top + length); ++y) {
            streak[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = depth;
        }
    }
    // A yellow-leaning green: to eyes that confuse red and green it stays an olive, apart from its
    // greyed twin, and brighter than Magma's dark red.
    const Rgb green = FromHex(0x267636);
    const Rgb dark = FromHex(0x0C3A16);
    const Rgb line = FromHex(0xDCEEFF);
    return Paint([&](int x, int y) {
        // The outer two rows on each side form a light band and return before any column shading,
        // so they draw at most one value from prng.
        if (y == 0 || y == kTile - 1) {
            return Scale(line, prng.Range(0.94, 1.0));
        }
        if (y == 1 || y == kTile - 2) {
            return Mix(green, line, 0.35);
        }
        Rgb c = Scale(green, column_shade[static_cast<std::size_t>(x)] * prng.Range(0.93, 1.05));
        const double depth = streak[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        // A zero depth leaves the pixel as it is, since Mix with t = 0 returns c. Negative depths
        // use −depth as the weight toward the light green.
        c = depth >= 0 ? Mix(c, dark, depth) : Mix(c, FromHex(0x58A868), -depth);
        if (x == 0) {
            c = Mix(c, line, 0.12);
        } else if (x == kTile - 1) {
            c = Scale(c, 0.7);
        }
        return c;
    });
}

QImage Stone(Prng& prng)
{
    const std::array<Rgb, 3> specks = {FromHex(0xF2E2BC), FromHex(0xC8A076), FromHex(0xF4B490)};
    // The dark ground gets a ±30% jitter per pixel. The 150 specks that follow may land on the
    // same pixel twice.
    QImage tile = Paint([&](int, int) { return Scale(FromHex(0x1E1710), prng.Range(0.7, 1.3)); });
    for (int i = 0; i < 150; ++i) {
        const int x = prng.Below(kTile);
        const int y = prng.Below(kTile);
        tile.setPixel(x, y, ToQRgb(Scale(specks[static_cast<std::size_t>(prng.Below(3))], prng.Range(0.75, 1.0))));
    }
    // Two larger pale flecks, both in the right half.
    const std::array<std::array<double, 4>, 2> flecks = {{{22.5, 9.0, 2.4, 1.7}, {26.0, 22.5, 2.0, 2.2}}};
    // Each fleck is {centre x, centre y, radius x, radius y} of an ellipse. Only columns from
    // kTile/2 onward are scanned, which holds both of them whole.
    for (const auto& f : flecks) {
        for (int y = 0; y < kTile; ++y) {
            for (int x = kTile / 2; x < kTile; ++x) {
                const double dx = (x + 0.5 - f[0]) / f[2];
                const double dy = (y + 0.5 - f[1]) / f[3];
                const double d = dx * dx + dy * dy;
                // d runs from 0 at the centre to just under 1 at the rim, so the colour moves from
                // the pale centre 80% of the way toward the darker tone.
                if (d < 1.0) {
                    tile.setPixel(x, y, ToQRgb(Mix(FromHex(0xFFF4DC), FromHex(0xD8B890), d * 0.8)));
                }
            }
        }
    }
    QImage out = tile;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const QRgb p = tile.pixel(x, y);
            const Rgb c{static_cast<double>(qRed(p)), static_cast<double>(qGreen(p)), static_cast<double>(qBlue(p))};
            out.setPixel(x, y, ToQRgb(Bevel(c, x, y, 0.8)));
        }
    }
    return out;
}

QImage Ruby(Prng& prng)
{
    struct Grain {
        Rgb colour;
        double odds;
    };
    // The odds sum to 1.0. The loop below walks them as cumulative thresholds, the same way Sand
    // does.
    const std::array<Grain, 7> grains = {
        {{FromHex(0x80302E), 0.36}, {FromHex(0xA45462), 0.26}, {FromHex(0x4656B4), 0.07}, {FromHex(0x84409E), 0.08},
            {FromHex(0xD8703A), 0.08}, {FromHex(0xE4C050), 0.05}, {FromHex(0x4C1C24), 0.10}}};
    const TileNoise glow(prng, 4);
    return Paint([&](int x, int y) {
        double u = prng.Unit();
        std::size_t i = 0;
        // The bound i + 1 < size stops at the last grain, so a u left over by rounding still picks
        // a valid colour.
        while (i + 1 < grains.size() && u >= grains[i].odds) {
            u -= grains[i].odds;
            ++i;
        }
        // Glow brightness lies between 0.85 and just under 1.2.
        const double light = 0.85 + 0.35 * glow.At(x / 32.0, y / 32.0);
        return Bevel(Scale(grains[i].colour, light), x, y, 0.7);
    });
}

// Red-orange bricks in light grey mortar: four courses of 8 pixels, bricks 16 wide, every other course
// shifted by half a brick. The tile repeats seamlessly because 32 is a whole number of bricks.
QImage Wall(Prng& prng)
{
    std::array<std::array<double, 2>, 4> brick_shade{};
    for (auto& course : brick_shade) {
        for (double& s : course) {
            s = prng.Range(0.86, 1.1);
        }
    }
    const Rgb brick = FromHex(0xC44A1E);
    const Rgb mortar = FromHex(0xC8C8C4);
    return Paint([&](int x, int y) {
        const int course = y / 8;
        const int row_in = y % 8;
        // Odd courses are shifted by eight pixels and wrap mod 32. In course 1, x = 24..31 and x =
        // 0..7 both give shifted values below 16 and so belong to brick 0, which means the brick
        // crossing the tile edge keeps one shade on both sides.
        const int shifted = (x + (course % 2) * 8) % kTile;
        const int col_in = shifted % 16;
        // The last row of each course and the last column of each brick are mortar, and they
        // return before any brick shade is drawn.
        if (row_in == 7 || col_in == 15) {
            return Scale(mortar, prng.Range(0.93, 1.03));
        }
        Rgb c = Scale(brick,
            brick_shade[static_cast<std::size_t>(course)][static_cast<std::size_t>(shifted / 16)] *
                prng.Range(0.9, 1.08));
        // The first row and column of a brick are lit, and row 6 and column 14, next to the
        // mortar, are shaded.
        if (row_in == 0 || col_in == 0) {
            c = Mix(c, FromHex(0xFFB080), 0.25);
        } else if (row_in == 6 || col_in == 14) {
            c = Scale(c, 0.78);
        }
        return c;
    });
}

// The empty field: dim brown and olive blocks with dark seams, two courses of 16 pixels.
QImage Floor(Prng& prng)
{
    // Vertical seams of each course (the tile wraps, so a block may cross the edge).
    const std::array<std::array<int, 2>, 2> seams = {{{6, 22}, {14, 30}}};
    const std::array<Rgb, 4> stones = {FromHex(0x34241A), FromHex(0x2C2E14), FromHex(0x2A2C14), FromHex(0x36261A)};
    const TileNoise grain(prng, 8);
    return Paint([&](int x, int y) {
        const int course = y / 16;
        const int row_in = y % 16;
        const auto& s = seams[static_cast<std::size_t>(course)];
        // Block 0 lies between the course's seams. Block 1 is everything else, so it crosses the
        // tile edge; in course 0 that is x = 23..31 and 0..5.
        const int block = (x >= s[0] && x < s[1]) ? 0 : 1;
        if (row_in == 15 || x == s[0] || x == s[1]) {
            return Scale(FromHex(0x100C09), prng.Range(0.8, 1.2));
        }
        Rgb c = stones[static_cast<std::size_t>(course * 2 + block)];
        c = Scale(c, 0.85 + 0.3 * grain.At(x / 32.0, y / 32.0) + prng.Range(-0.06, 0.06));
        // The column after each seam is lit and the column before it is shaded. The mod keeps s[1]
        // + 1 in range for a seam at column 31.
        if (row_in == 0 || x == s[0] + 1 || x == (s[1] + 1) % kTile) {
            c = Scale(c, 1.12);
        } else if (row_in == 14 || x == s[0] - 1 || x == s[1] - 1) {
            c = Scale(c, 0.85);
        }
        return c;
    });
}

// Turns every pixel into the grey of its Luma level, so the tile's brightness is kept and its hue
// is dropped.
QImage Greyed(const QImage& tile)
{
    QImage grey(tile.size(), QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            const int l = Luma(tile.pixel(x, y));
            grey.setPixel(x, y, qRgb(l, l, l));
        }
    }
    return grey;
}

} // namespace

// Seven kinds, each twice, plus two grounds make 16 tiles, as many as the 4 × 4 cells of the
// sheet.
QImage MakeTileSheet()
{
    // Each tile has its own seed, so retouching one never reshuffles the others.
    using Draw = QImage (*)(Prng&);
    // The order of the entries is kind order: entry kind − 1 draws kind kind.
    const std::array<Draw, kKinds> kinds = {World, Sand, Magma, Jari, Green, Stone, Ruby};
    QImage sheet(kSheet, kSheet, QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (int kind = 1; kind <= kKinds; ++kind) {
        // The seed is a fixed base plus the kind number. The greyed twin is derived from the
        // normal tile and uses no seed of its own.
        Prng prng(0x4B565A00u + static_cast<std::uint64_t>(kind));
        const QImage normal = kinds[static_cast<std::size_t>(kind - 1)](prng);
        const SheetCell normal_cell = KindCell(kind, false);
        const SheetCell greyed_cell = KindCell(kind, true);
        painter.drawImage(normal_cell.column * kTile, normal_cell.row * kTile, normal);
        painter.drawImage(greyed_cell.column * kTile, greyed_cell.row * kTile, Greyed(normal));
    }
    Prng wall_prng(0x4B565A10u);
    painter.drawImage(WallCell().column * kTile, WallCell().row * kTile, Wall(wall_prng));
    Prng floor_prng(0x4B565A11u);
    painter.drawImage(FloorCell().column * kTile, FloorCell().row * kTile, Floor(floor_prng));
    // Painting is ended before the sheet is returned, so every drawImage has been applied to it.
    painter.end();
    return sheet;
}

// Returns a copy of the cell's kTile × kTile rectangle. Cell coordinates are counted in tiles, not
// pixels.
QImage TileAt(const QImage& sheet, SheetCell cell)
{
    return sheet.copy(cell.column * kTile, cell.row * kTile, kTile, kTile);
}

} // namespace kvz::art
