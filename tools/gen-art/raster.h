// Colour arithmetic and tileable noise shared by the drawings of the generator.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace kvz::art {

class Prng;

struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

// The brightness a greyed tile keeps: ITU-R BT.601 luma, rounded to the nearest whole level.
int Luma(QRgb c);

Rgb FromHex(std::uint32_t hex);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb c, double f);
QRgb ToQRgb(Rgb c);

// Smooth value noise in [0, 1) on a lattice of cells x cells that wraps around, so a tile drawn
// from it continues seamlessly into its neighbours.
class TileNoise {
public:
    TileNoise(Prng& prng, int cells);
    // x and y in tile units: 0..1 spans the whole lattice once.
    double At(double x, double y) const;

private:
    double Node(int i, int j) const;
    int cells_;
    std::vector<double> nodes_;
};

} // namespace kvz::art
