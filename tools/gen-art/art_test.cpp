// The generator's checks must catch broken pictures, and its drawings must pass them.
#include "checks.h"
#include "emblems.h"
#include "raster.h"
#include "tile_sheet.h"

#include <QGuiApplication>
#include <QRawFont>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kvz::art {
namespace {

// MakeIcon and MakeLogo draw with this font. If the file is not there, the font is invalid, and
// the Emblems tests stop at their first ASSERT instead of comparing pictures.
const QString kFontFile = QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf");

::testing::AssertionResult Mentions(const QStringList& errors, const QString& text)
{
    // The match is on a substring, so a case only needs to name the message's start, such as
    // "Stone_0: mean luma", and not its figures. With an empty list the loop finds nothing and the
    // failure shows got: "".
    for (const QString& error : errors) {
        if (error.contains(text)) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no error mentions \"" << text.toStdString() << "\"; got: \""
                                         << errors.join(QStringLiteral("\" \"")).toStdString() << "\"";
}

// Paints a solid w by h rectangle with its top-left corner at (x0, y0), in sheet coordinates. The
// damages below give tile offsets as multiples of kTile.
void Fill(QImage& image, int x0, int y0, int w, int h, QRgb colour)
{
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            image.setPixel(x, y, colour);
        }
    }
}

TEST(TileSheet, IsDrawnTheSameOnEveryRunAndPassesItsChecks)
{
    const QImage sheet = MakeTileSheet();
    // Two fresh drawings must be equal pixel for pixel, so the generator may hold no randomness or
    // clock-dependent state.
    EXPECT_EQ(sheet, MakeTileSheet());
    // CheckTileSheet runs a second time only to build the failure message. The expectation itself
    // rests on the first call.
    EXPECT_TRUE(CheckTileSheet(sheet).isEmpty()) << CheckTileSheet(sheet).join(QLatin1Char('\n')).toStdString();
}

// name becomes the suffix of the generated test name, through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P. So each name must be unique and made only of letters, digits and
// underscores.
struct Corruption {
    std::string name;
    std::function<void(QImage&)> damage;
    QString expected;
};

class TileSheetCheck : public ::testing::TestWithParam<Corruption> { };

TEST_P(TileSheetCheck, ReportsTheDamage)
{
    QImage sheet = MakeTileSheet();
    // Every case damages its own freshly drawn sheet, so one corruption cannot leak into another
    // case.
    GetParam().damage(sheet);
    EXPECT_TRUE(Mentions(CheckTileSheet(sheet), GetParam().expected));
}

// Sheet pixel of tile (column, row) at (x, y) inside the tile.
QRgb& At(QImage& sheet, int column, int row, int x, int y)
{
    // Writes straight into the scan line. It takes each pixel as one 32-bit QRgb, so the sheet
    // must be in a 32-bit format. Row row * kTile + y picks the tile row and the line inside it,
    // and column * kTile + x does the same for the column.
    return reinterpret_cast<QRgb*>(sheet.scanLine(row * kTile + y))[column * kTile + x];
}

INSTANTIATE_TEST_SUITE_P(Damages, TileSheetCheck,
    ::testing::Values(Corruption{"GreyedPixelOffByOne",
                          [](QImage& s) {
                              QRgb& p = At(s, 3, 0, 10, 10); // Sand_1
                              // Sand_1 must be the grey of Sand_0 pixel by pixel. Adding one to
                              // each channel moves that pixel's grey level by one, so exactly one
                              // pixel is reported.
                              p = qRgb(qRed(p) + 1, qGreen(p) + 1, qBlue(p) + 1);
                          },
                          QStringLiteral("Sand_1: 1 pixels are not the luma of Sand_0")},
        Corruption{"GreyedTileTinted", [](QImage& s) { At(s, 1, 2, 5, 5) = qRgb(90, 100, 90); }, // Green_1
            QStringLiteral("Green_1: 1 pixels")},
        Corruption{"KindTileDrainedOfColour",
            [](QImage& s) {
                // Ruby_0 replaced by its own greyed twin: the two could no longer be told apart.
                for (int y = 0; y < kTile; ++y) {
                    for (int x = 0; x < kTile; ++x) {
                        // Copies tile (1, 3) over tile (0, 3). Both tiles now have the low mean
                        // chroma of a greyed picture.
                        At(s, 0, 3, x, y) = At(s, 1, 3, x, y);
                    }
                }
            },
            QStringLiteral("Ruby_0: mean chroma")},
        Corruption{"JariGivenStrongColour", [](QImage& s) { Fill(s, 2 * kTile, kTile, kTile, 8, qRgb(40, 60, 220)); },
            QStringLiteral("Jari_0: mean chroma")},
        Corruption{"KindAsDimAsTheFloor",
            [](QImage& s) { Fill(s, 2 * kTile, 2 * kTile, kTile, kTile, qRgb(50, 20, 10)); }, // Stone_0
            QStringLiteral("Stone_0: mean luma")},
        Corruption{"TwoKindsAlike",
            [](QImage& s) {
                for (int y = 0; y < kTile; ++y) {
                    for (int x = 0; x < kTile; ++x) {
                        // Copies tile (0, 0) into tile (2, 0). The check must notice two kinds
                        // drawn identically, whatever each looks like on its own.
                        At(s, 2, 0, x, y) = At(s, 0, 0, x, y); // Sand_0 := World_0
                    }
                }
            },
            QStringLiteral("World_0 and Sand_0 are the same picture")},
        Corruption{"MortarCourseMissing",
            [](QImage& s) { Fill(s, 2 * kTile, 3 * kTile + 15, kTile, 1, qRgb(196, 74, 30)); },
            QStringLiteral("BG_0: row 15 is not light grey mortar")},
        Corruption{"FloorEdgeLit", [](QImage& s) { Fill(s, 3 * kTile + 31, 3 * kTile, 1, kTile, qRgb(200, 180, 120)); },
            QStringLiteral("BG_1: left-right seam")},
        Corruption{"WallBottomBroken",
            [](QImage& s) { Fill(s, 2 * kTile, 3 * kTile + 31, kTile, 1, qRgb(20, 20, 200)); },
            QStringLiteral("BG_0: top-bottom seam")},
        Corruption{"FloorTooBright", [](QImage& s) { Fill(s, 3 * kTile, 3 * kTile, kTile, kTile, qRgb(120, 100, 70)); },
            QStringLiteral("BG_1: mean luma")},
        Corruption{"SheetCutShort", [](QImage& s) { s = s.copy(0, 0, kSheet, kSheet - 1); },
            QStringLiteral("tiles: 128 x 127")}),
    [](const ::testing::TestParamInfo<Corruption>& param_info) { return param_info.param.name; });

class Emblems : public ::testing::Test {
protected:
    // Requests a 64-pixel size. Every test in this fixture shares the same font object.
    QRawFont font_{kFontFile, 64};
};

TEST_F(Emblems, IconsAtEverySizeShowABlackLetterOverOpaqueBricks)
{
    ASSERT_TRUE(font_.isValid());
    for (const int size : {32, 48, 64, 128, 256}) {
        const QImage icon = MakeIcon(font_, size);
        EXPECT_TRUE(CheckIcon(icon, size).isEmpty())
            << size << ": " << CheckIcon(icon, size).join(QLatin1Char(' ')).toStdString();
    }
    // A 48-pixel icon is checked against 64. The size mismatch is reported with the actual size.
    EXPECT_TRUE(Mentions(CheckIcon(MakeIcon(font_, 48), 64), QStringLiteral("icon 64: 48 x 48")));
    QImage blank(32, 32, QImage::Format_ARGB32);
    blank.fill(qRgb(200, 200, 200));
    // qRgb makes every pixel opaque, so the only fault left is that the icon has no black at all.
    EXPECT_TRUE(Mentions(CheckIcon(blank, 32), QStringLiteral("black letter covers 0")));
    // An alpha of 10 on one pixel is enough to fail the opacity rule for icons.
    blank.setPixel(3, 4, qRgba(0, 0, 0, 10));
    EXPECT_TRUE(Mentions(CheckIcon(blank, 32), QStringLiteral("pixel (3, 4) is not opaque")));
}

TEST_F(Emblems, LogoAndArrowsStandOnATransparentGround)
{
    ASSERT_TRUE(font_.isValid());
    EXPECT_TRUE(CheckEmblem(MakeLogo(font_), QStringLiteral("logo")).isEmpty());
    for (const Arrow a : {Arrow::Down, Arrow::Left, Arrow::Up, Arrow::Right}) {
        EXPECT_TRUE(CheckEmblem(MakeArrow(a), QStringLiteral("arrow")).isEmpty()) << static_cast<int>(a);
    }
    QImage cornered = MakeArrow(Arrow::Up);
    // An opaque pixel in the top-right corner breaks the rule that an emblem's corners stay clear.
    cornered.setPixel(31, 0, qRgba(0, 0, 0, 255));
    EXPECT_TRUE(Mentions(CheckEmblem(cornered, QStringLiteral("up")), QStringLiteral("up: corner (31, 0)")));
    // Converting to RGB32 removes the alpha channel, which the emblem check needs before any other
    // test.
    EXPECT_TRUE(Mentions(CheckEmblem(MakeLogo(font_).convertToFormat(QImage::Format_RGB32), QStringLiteral("logo")),
        QStringLiteral("logo: no alpha channel")));
    QImage empty(32, 32, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    // The image is 32 by 32, so all 1024 pixels are clear and none is opaque.
    EXPECT_TRUE(Mentions(CheckEmblem(empty, QStringLiteral("e")), QStringLiteral("e: 1024 clear and 0 opaque")));
}

TEST(Arrows, DownEndsInANarrowTipAndEachNextArrowIsAQuarterTurnClockwise)
{
    const QImage down = MakeArrow(Arrow::Down);
    int bottom = -1;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Scans every row and keeps the last one with any non-clear pixel, so bottom ends as
            // the lowest drawn row.
            bottom = qAlpha(down.pixel(x, y)) != 0 ? y : bottom;
        }
    }
    ASSERT_GE(bottom, 27);
    int tip_width = 0;
    int head_width = 0;
    for (int x = 0; x < 32; ++x) {
        tip_width += qAlpha(down.pixel(x, bottom)) != 0 ? 1 : 0;
        // Eight rows above the tip, the head must be wide even though the tip itself spans three
        // pixels or fewer.
        head_width += qAlpha(down.pixel(x, bottom - 8)) != 0 ? 1 : 0;
    }
    EXPECT_LE(tip_width, 3);
    EXPECT_GE(head_width, 12);
    // Gravity turns down, left, up, right: each arrow is the one before turned a quarter clockwise.
    const QTransform quarter = QTransform().rotate(90);
    // With y pointing down, rotate(90) turns the image a quarter clockwise on screen. A square
    // image keeps its 32 by 32 size.
    EXPECT_EQ(MakeArrow(Arrow::Left), down.transformed(quarter));
    EXPECT_EQ(MakeArrow(Arrow::Up), MakeArrow(Arrow::Left).transformed(quarter));
    EXPECT_EQ(MakeArrow(Arrow::Right), MakeArrow(Arrow::Up).transformed(quarter));
}

TEST(ComparePixels, FindsTheFirstChangedPixelAndIgnoresColourUnderFullTransparency)
{
    QImage made(4, 3, QImage::Format_ARGB32);
    made.fill(qRgba(10, 20, 30, 255));
    made.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // The round trip through RGB32 makes every pixel opaque. Pixel (0, 0) is then set back to
    // alpha 0, but with a colour different from made's.
    QImage stored = made.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    stored.setPixel(0, 0, qRgba(255, 0, 255, 0));
    // At alpha 0 the colour cannot be seen, so the two images count as equal.
    EXPECT_TRUE(ComparePixels(made, stored, QStringLiteral("a")).isEmpty());

    stored.setPixel(3, 1, qRgba(10, 20, 31, 255));
    // Both changes are one step apart: one in blue and one in alpha. The count is 2, and (3, 1) is
    // reported first because row 1 is scanned before row 2.
    stored.setPixel(1, 2, qRgba(10, 20, 30, 254));
    EXPECT_EQ(ComparePixels(made, stored, QStringLiteral("a")),
        QStringList{QStringLiteral("a: 2 pixels differ, the first at (3, 1)")});
    EXPECT_EQ(ComparePixels(made, made.copy(0, 0, 4, 2), QStringLiteral("b")),
        QStringList{QStringLiteral("b: 4 x 3 against 4 x 2")});
    // A null image stands for a file that could not be read. It gets its own message rather than a
    // size mismatch.
    EXPECT_EQ(ComparePixels(made, QImage(), QStringLiteral("c")), QStringList{QStringLiteral("c: cannot be read")});
}

TEST(Luma, WeighsGreenMostAndRoundsToNearest)
{
    EXPECT_EQ(Luma(qRgb(255, 255, 255)), 255);
    EXPECT_EQ(Luma(qRgb(0, 0, 0)), 0);
    // Each channel alone gives 255 times its weight, so the three figures match weights 0.299,
    // 0.587 and 0.114, rounded to nearest.
    EXPECT_EQ(Luma(qRgb(255, 0, 0)), 76); // 76.245
    EXPECT_EQ(Luma(qRgb(0, 255, 0)), 150); // 149.685
    EXPECT_EQ(Luma(qRgb(0, 0, 255)), 29); // 29.07
}

} // namespace
} // namespace kvz::art

int main(int argc, char** argv)
{
    // Font loading needs a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The platform must be set before QGuiApplication is built, because the constructor picks
        // it. A platform set from outside is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QGuiApplication removes the Qt options it recognises from argv, and then gtest parses what
    // is left.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
