// What every picture the generator writes must satisfy; each check returns its failures as text.
#include "checks.h"

#include "raster.h"
#include "tile_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvz::art {
namespace {

// Spread between the largest and smallest channel, so any grey is 0; for example (200, 100, 50)
// gives 200 - 50 = 150.
int Chroma(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
}

// Average Chroma over every pixel of the tile; CheckTileSheet compares it with fixed floors (6,
// 18, 25) and with the ceiling of 6 for Jari.
double MeanChroma(const QImage& tile)
{
    double sum = 0;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            sum += Chroma(tile.pixel(x, y));
        }
    }
    return sum / (tile.width() * tile.height());
}

// Average of Luma from raster over every pixel, used to compare each kind's brightness with the
// floor's.
double MeanLuma(const QImage& tile)
{
    double sum = 0;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            sum += Luma(tile.pixel(x, y));
        }
    }
    return sum / (tile.width() * tile.height());
}

// Sum of the absolute channel differences with alpha ignored, from 0 to 765; (10, 20, 30) against
// (0, 25, 30) gives 10 + 5 + 0 = 15.
int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// How much a tile jumps where it meets its own copy, against the larger of how much it changes between
// neighbouring columns (or rows) on average and across its middle line. The grounds repeat every half
// tile, so their middle line looks like the wrap should; a seam shows as a ratio well above 1.
double SeamRatio(const QImage& tile, bool across)
{
    // With across set, step walks along row i from column j to column k, so it measures the
    // left-right wrap; otherwise it walks down column i. Every index runs to kTile, so the tile
    // must be kTile square.
    const int n = kTile;
    const auto step = [&](int i, int j, int k) {
        return across ? Distance(tile.pixel(j, i), tile.pixel(k, i)) : Distance(tile.pixel(i, j), tile.pixel(i, k));
    };
    double inside = 0;
    double middle = 0;
    double seam = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j + 1 < n; ++j) {
            inside += step(i, j, j + 1);
        }
        middle += step(i, n / 2 - 1, n / 2);
        seam += step(i, n - 1, 0);
    }
    // Inside sums n - 1 steps per line, so dividing by n - 1 makes it comparable with middle and
    // seam, which sum one step per line. Example: inside 3100 with n = 32 gives 100, middle 120,
    // seam 200, so the ratio is 200 / 120 ≈ 1.67.
    return seam / std::max(inside / (n - 1), middle);
}

// Indexed by kind - 1 because kinds run from 1, so kind 4 is "Jari", the kind given the faint-tint
// rule below.
const char* const kKindNames[kKinds] = {"World", "Sand", "Magma", "Jari", "Green", "Stone", "Ruby"};

} // namespace

QStringList CheckTileSheet(const QImage& sheet)
{
    QStringList errors;
    // A wrongly sized sheet stops all later checks, since every tile below is cut out assuming the
    // full layout.
    if (sheet.size() != QSize(kSheet, kSheet)) {
        errors << QStringLiteral("tiles: %1 x %2, not %3 x %3").arg(sheet.width()).arg(sheet.height()).arg(kSheet);
        return errors;
    }
    const QImage floor = TileAt(sheet, FloorCell());
    const QImage wall = TileAt(sheet, WallCell());
    for (int kind = 1; kind <= kKinds; ++kind) {
        const QString name = QString::fromLatin1(kKindNames[kind - 1]);
        const QImage normal = TileAt(sheet, KindCell(kind, false));
        const QImage greyed = TileAt(sheet, KindCell(kind, true));
        int off = 0;
        int worst_shift = 0;
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                const QRgb g = greyed.pixel(x, y);
                const int l = Luma(normal.pixel(x, y));
                // Every channel of the greyed pixel must equal the luma of the normal one exactly:
                // normal (200, 100, 50) has luma (59800 + 58700 + 5700 + 500) / 1000 = 124, so the
                // greyed pixel must be (124, 124, 124).
                if (qRed(g) != l || qGreen(g) != l || qBlue(g) != l) {
                    ++off;
                }
                // For that example pixel the shift is 76 + 24 + 74 = 174, far above the 24 that
                // Jari allows.
                worst_shift = std::max(worst_shift, Distance(normal.pixel(x, y), g));
            }
        }
        if (off != 0) {
            errors << QStringLiteral("%1_1: %2 pixels are not the luma of %1_0").arg(name).arg(off);
        }
        const double chroma = MeanChroma(normal);
        // Kind 4 reverses the colour rule: its mean chroma must be above 0 and at most 6, and no
        // pixel may move more than 24 when greyed. Every other kind needs a mean chroma of at
        // least 18.
        if (kind == 4) {
            // A frozen Jari must look practically like a free one: only faint tints to lose.
            if (chroma > 6.0 || worst_shift > 24 || chroma == 0.0) {
                errors << QStringLiteral("Jari_0: mean chroma %1, largest greying shift %2; wanted faint tints only")
                              .arg(chroma)
                              .arg(worst_shift);
            }
        } else if (chroma < 18.0) {
            errors << QStringLiteral("%1_0: mean chroma %2 is too grey to tell from its greyed tile")
                          .arg(name)
                          .arg(chroma);
        }
        // Each kind must be on average at least 10 luma brighter than the floor; with the floor's
        // own ceiling of 45 below, a kind averaging 55 always passes this check.
        if (MeanLuma(normal) < MeanLuma(floor) + 10.0) {
            errors << QStringLiteral("%1_0: mean luma %2 does not stand out from the floor's %3")
                          .arg(name)
                          .arg(MeanLuma(normal))
                          .arg(MeanLuma(floor));
        }
    }
    for (int a = 1; a <= kKinds; ++a) {
        // Starting b at a + 1 visits each unordered pair once, and QImage's == compares pixel
        // contents.
        for (int b = a + 1; b <= kKinds; ++b) {
            if (TileAt(sheet, KindCell(a, false)) == TileAt(sheet, KindCell(b, false))) {
                errors << QStringLiteral("%1_0 and %2_0 are the same picture")
                              .arg(QString::fromLatin1(kKindNames[a - 1]), QString::fromLatin1(kKindNames[b - 1]));
            }
        }
    }
    // The wall needs clearly more colour than the floor; failing either one gives a single shared
    // message.
    if (MeanChroma(wall) < 25.0 || MeanChroma(floor) < 6.0) {
        errors << QStringLiteral("BG_0 or BG_1 is grey; both grounds are coloured");
    }
    if (MeanLuma(floor) > 45.0) {
        errors << QStringLiteral("BG_1: mean luma %1 is too bright for the empty field").arg(MeanLuma(floor));
    }
    // Two grounds in two directions make four SeamRatio checks, each reported on its own when
    // above 1.5.
    for (const auto& [tile, name] : {std::pair{wall, "BG_0"}, std::pair{floor, "BG_1"}}) {
        for (const bool across : {true, false}) {
            const double ratio = SeamRatio(tile, across);
            if (ratio > 1.5) {
                errors << QStringLiteral("%1: %2 seam %3 times the inner change")
                              .arg(QString::fromLatin1(name),
                                  across ? QStringLiteral("left-right") : QStringLiteral("top-bottom"))
                              .arg(ratio);
            }
        }
    }
    // Mortar of the wall: the last row of each 8-pixel course is mortar all across.
    for (int y = 7; y < kTile; y += 8) {
        // Rows 7, 15, 23 and so on are the mortar rows; only the first bad column of each row is
        // reported, so a wrong row adds one line, not up to kTile lines.
        for (int x = 0; x < kTile; ++x) {
            // Mortar means nearly grey (chroma at most 12) and light (luma at least 150).
            if (Chroma(wall.pixel(x, y)) > 12 || Luma(wall.pixel(x, y)) < 150) {
                errors << QStringLiteral("BG_0: row %1 is not light grey mortar at column %2").arg(y).arg(x);
                break;
            }
        }
    }
    return errors;
}

QStringList CheckIcon(const QImage& icon, int size)
{
    QStringList errors;
    // A size mismatch returns at once, because the pixel loop below indexes up to size.
    if (icon.size() != QSize(size, size)) {
        errors << QStringLiteral("icon %1: %2 x %3").arg(size).arg(icon.width()).arg(icon.height());
        return errors;
    }
    int dark = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The first pixel that is not fully opaque ends the check with that single error.
            if (qAlpha(icon.pixel(x, y)) != 255) {
                errors << QStringLiteral("icon %1: pixel (%2, %3) is not opaque").arg(size).arg(x).arg(y);
                return errors;
            }
            dark += Luma(icon.pixel(x, y)) < 40 ? 1 : 0;
        }
    }
    // The letter covers a good share of the icon, yet the bricks still show around it.
    const double share = static_cast<double>(dark) / (size * size);
    // For size 32 there are 1024 pixels, so from 154 to 512 pixels must be darker than luma 40.
    if (share < 0.15 || share > 0.5) {
        errors << QStringLiteral("icon %1: black letter covers %2 of the picture").arg(size).arg(share);
    }
    return errors;
}

QStringList CheckEmblem(const QImage& image, const QString& name)
{
    QStringList errors;
    if (image.size() != QSize(32, 32)) {
        errors << QStringLiteral("%1: %2 x %3, not 32 x 32").arg(name).arg(image.width()).arg(image.height());
        return errors;
    }
    // Without an alpha channel every pixel reads as opaque, so the counts below would be
    // meaningless.
    if (!image.hasAlphaChannel()) {
        errors << QStringLiteral("%1: no alpha channel").arg(name);
        return errors;
    }
    int clear = 0;
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int a = qAlpha(image.pixel(x, y));
            // Partly transparent edge pixels count as neither clear nor opaque.
            clear += a == 0 ? 1 : 0;
            opaque += a == 255 ? 1 : 0;
        }
    }
    // Each of the four corners is checked separately, and each failing corner adds its own line.
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
        if (qAlpha(image.pixel(corner)) != 0) {
            errors
                << QStringLiteral("%1: corner (%2, %3) is not transparent").arg(name).arg(corner.x()).arg(corner.y());
        }
    }
    // Integer thresholds: at least 1024 / 3 = 341 clear and 1024 / 8 = 128 opaque pixels.
    if (clear < 32 * 32 / 3 || opaque < 32 * 32 / 8) {
        errors << QStringLiteral("%1: %2 clear and %3 opaque pixels").arg(name).arg(clear).arg(opaque);
    }
    return errors;
}

QStringList ComparePixels(const QImage& made, const QImage& stored, const QString& name)
{
    // A null stored image, from a file that is missing or does not decode, yields this single
    // error.
    if (stored.isNull()) {
        return {QStringLiteral("%1: cannot be read").arg(name)};
    }
    // Converting both to ARGB32 makes pixel() values comparable even when the decoded file comes
    // back in another format, such as RGB32 with alpha 0xFF.
    const QImage a = made.convertToFormat(QImage::Format_ARGB32);
    const QImage b = stored.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        return {QStringLiteral("%1: %2 x %3 against %4 x %5")
                    .arg(name)
                    .arg(a.width())
                    .arg(a.height())
                    .arg(b.width())
                    .arg(b.height())};
    }
    int differ = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // A fully clear pixel has no colour worth comparing.
            const bool both_clear = qAlpha(a.pixel(x, y)) == 0 && qAlpha(b.pixel(x, y)) == 0;
            // A pixel clear in only one of the images still counts as a difference.
            if (!both_clear && a.pixel(x, y) != b.pixel(x, y)) {
                // The post-increment records only the first difference in row-major order, while
                // differ keeps counting.
                if (differ++ == 0) {
                    first = QPoint(x, y);
                }
            }
        }
    }
    if (differ != 0) {
        return {QStringLiteral("%1: %2 pixels differ, the first at (%3, %4)")
                    .arg(name)
                    .arg(differ)
                    .arg(first.x())
                    .arg(first.y())};
    }
    return {};
}

} // namespace kvz::art
