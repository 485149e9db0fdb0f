// Colour arithmetic and tileable noise shared by the drawings of the generator.
#include "raster.h"

#include "prng.h"

#include <algorithm>
#include <cmath>

namespace kvz::art {

int Luma(QRgb c)
{
    // Rec. 601 weights in thousandths, with 500 added to round to nearest; white gives (255000 +
    // 500) / 1000 = 255.
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) + 500) / 1000;
}

Rgb FromHex(std::uint32_t hex)
{
    // Reads 0xRRGGBB; any bits above the low 24 are ignored.
    return {static_cast<double>((hex >> 16) & 0xFF), static_cast<double>((hex >> 8) & 0xFF),
        static_cast<double>(hex & 0xFF)};
}

Rgb Mix(Rgb a, Rgb b, double t)
{
    // t = 0 gives a and t = 1 gives b; t is not clamped.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, double f)
{
    return {c.r * f, c.g * f, c.b * f};
}

QRgb ToQRgb(Rgb c)
{
    // Clamping and rounding absorb values pushed out of range by Scale; for example 0xD4 × 1.03 =
    // 218.36 becomes 218.
    const auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

TileNoise::TileNoise(Prng& prng, int cells)
    : cells_(cells)
    , nodes_(static_cast<std::size_t>(cells * cells))
{
    for (double& node : nodes_) {
        node = prng.Unit();
    }
}

double TileNoise::Node(int i, int j) const
{
    // Wraps negative indices as well (i = -1 with 4 cells gives 3), and i + 1 at the last cell
    // wraps to 0, which makes the noise tileable.
    const int wi = ((i % cells_) + cells_) % cells_;
    const int wj = ((j % cells_) + cells_) % cells_;
    return nodes_[static_cast<std::size_t>(wj * cells_ + wi)];
}

double TileNoise::At(double x, double y) const
{
    // x and y in [0, 1) cover one period, so At(1, y) matches At(0, y).
    const double fx = x * cells_;
    const double fy = y * cells_;
    const int i = static_cast<int>(std::floor(fx));
    const int j = static_cast<int>(std::floor(fy));
    // Smoothstep weights hide the lattice's straight seams.
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(fx - i);
    const double ty = smooth(fy - j);
    const double top = Node(i, j) + (Node(i + 1, j) - Node(i, j)) * tx;
    const double bottom = Node(i, j + 1) + (Node(i + 1, j + 1) - Node(i, j + 1)) * tx;
    return top + (bottom - top) * ty;
}

} // namespace kvz::art
