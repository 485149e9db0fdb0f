// The window icon, the side panel's logo and the four gravity arrows.
#include "emblems.h"

#include "prng.h"
#include "raster.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace kvz::art {
namespace {

// The outline of one "Z", scaled so its ink is `height` pixels tall and centred in a box.
QPainterPath LetterZ(const QRawFont& font, double height, QRectF box)
{
    // value(0) picks the first glyph index and yields 0 if the list is empty. The transform
    // applies right to left: it moves the ink centre to the origin, scales so the ink is height
    // tall, then moves it to the box centre. Width scales by the same factor, so the letter keeps
    // its proportions; an ink 40 tall fitted to 27 gives a scale of 0.675.
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("Z"));
    QPainterPath path = font.pathForGlyph(glyphs.value(0));
    const QRectF ink = path.boundingRect();
    const double scale = height / ink.height();
    QTransform fit;
    fit.translate(box.center().x(), box.center().y());
    fit.scale(scale, scale);
    fit.translate(-ink.center().x(), -ink.center().y());
    return fit.map(path);
}

// Rotate a square picture a quarter turn clockwise, pixel for pixel.
QImage QuarterTurn(const QImage& in)
{
    // out(x, y) takes in(y, n - 1 - x), so the input's top-left pixel (0, 0) lands at (n - 1, 0),
    // top-right. Only the width is read, so the input must be square.
    const int n = in.width();
    QImage out(n, n, in.format());
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            out.setPixel(x, y, in.pixel(y, n - 1 - x));
        }
    }
    return out;
}

} // namespace

QImage MakeIcon(const QRawFont& font, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    // Adding size to the seed gives each icon size its own but repeatable brick shading.
    Prng prng(0x4B565A20u + static_cast<std::uint64_t>(size));
    // Four courses of two bricks each; size 32 gives course 8, brick 16 and joint 1, while size
    // 256 gives 64, 128 and 8.
    const int course = size / 4;
    const int brick = size / 2;
    const int joint = std::max(1, size / 32);
    const Rgb light = FromHex(0xD4D4D0);
    const Rgb mortar = FromHex(0x808080);
    for (int y = 0; y < size; ++y) {
        const int row = y / course;
        const int row_in = y % course;
        for (int x = 0; x < size; ++x) {
            // Odd rows shift by half a brick (size / 4) to stagger the joints; the modulo wraps
            // the shift back into the row.
            const int shifted = (x + (row % 2) * brick / 2) % size;
            const int col_in = shifted % brick;
            Rgb c;
            // The last joint pixels of a course or brick are mortar. The first joint pixels are
            // lightened halfway to white, and the band just before the mortar is darkened to 0.85,
            // which bevels each brick.
            if (row_in >= course - joint || col_in >= brick - joint) {
                c = mortar;
            } else {
                // The random source is drawn only for brick pixels, so the visiting order fixes
                // which pixel gets which value.
                c = Scale(light, prng.Range(0.95, 1.03));
                if (row_in < joint || col_in < joint) {
                    c = Mix(c, FromHex(0xFFFFFF), 0.5);
                } else if (row_in >= course - 2 * joint || col_in >= brick - 2 * joint) {
                    c = Scale(c, 0.85);
                }
            }
            icon.setPixel(x, y, ToQRgb(c));
        }
    }
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath z = LetterZ(font, size * 0.84, QRectF(0, 0, size, size));
    // A pale halo keeps the letter's edge apart from the dark mortar lines behind it.
    painter.strokePath(
        z, QPen(QColor(0xF4, 0xF4, 0xF0), std::max(1.0, size / 24.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(z, Qt::black);
    painter.end();
    return icon;
}

QImage MakeLogo(const QRawFont& font)
{
    QImage logo(32, 32, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 30 x 30 box leaves room for the two black copies shifted by 1 and 2 pixels. The grey
    // letter is drawn last, so black shows only along its right and lower edges.
    const QPainterPath z = LetterZ(font, 27.0, QRectF(0, 0, 30, 30));
    painter.fillPath(z.translated(2.0, 2.0), Qt::black);
    painter.fillPath(z.translated(1.0, 1.0), Qt::black);
    painter.fillPath(z, QColor(0xC8, 0xC8, 0xC8));
    painter.end();
    return logo;
}

QImage MakeArrow(Arrow direction)
{
    // Drawn pointing down; the other three are exact quarter turns of it.
    const QPolygonF solid({{14, 8}, {22, 8}, {22, 18}, {28, 18}, {18, 30}, {8, 18}, {14, 18}});
    // The outline trails the arrow, 5 pixels left of it and 6 up.
    const QPolygonF ghost = solid.translated(-5, -6);

    QImage body(32, 32, QImage::Format_ARGB32);
    body.fill(Qt::transparent);
    QPainter painter(&body);
    // No antialiasing hint is set for this painter, so body pixels end up either clear or fully
    // black.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(solid);
    painter.end();

    QImage trail(32, 32, QImage::Format_ARGB32);
    trail.fill(Qt::transparent);
    painter.begin(&trail);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(ghost);
    painter.end();

    QImage arrow = body;
    // True when any pixel in the 3 x 3 neighbourhood of the body is not clear, with off-image
    // neighbours skipped; this keeps at least one clear pixel between the dots and the solid
    // shape.
    const auto solid_near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < 32 && ny < 32 && qAlpha(body.pixel(nx, ny)) != 0) {
                    return true;
                }
            }
        }
        return false;
    };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Every other pixel of the outline, and a clear pixel between it and the solid arrow.
            if (qAlpha(trail.pixel(x, y)) != 0 && (x + y) % 2 == 0 && !solid_near(x, y)) {
                arrow.setPixel(x, y, qRgba(0, 0, 0, 255));
            }
        }
    }
    // The enum order Down, Left, Up, Right gives 0 to 3 clockwise turns: one turn points the arrow
    // left, two up, three right.
    const int turns = static_cast<int>(direction);
    for (int i = 0; i < turns; ++i) {
        arrow = QuarterTurn(arrow);
    }
    return arrow;
}

} // namespace kvz::art
