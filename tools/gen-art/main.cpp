// kvz-gen-art: draws the game's pictures, checks them and writes them as PNG files.
//
//   kvz-gen-art OUT_DIR [--compare-with DIR] [--previews DIR]
//
// OUT_DIR receives tiles.png, icon-32.png, logo.png, arrow-{down,left,up,right}.png and
// icons/kavolenz-{32,48,64,128,256}.png. --compare-with decodes the same files under DIR and fails
// unless their pixels equal what was drawn; --previews writes a mock field for looking at the sheet.
#include "checks.h"
#include "emblems.h"
#include "prng.h"
#include "tile_sheet.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

using kvz::art::Arrow;

constexpr const char* kFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf";

struct Picture {
    QString path; // relative to the output directory
    QImage image;
    QStringList problems;
};

std::vector<Picture> DrawAll(const QRawFont& font)
{
    std::vector<Picture> pictures;
    const QImage sheet = kvz::art::MakeTileSheet();
    pictures.push_back({QStringLiteral("tiles.png"), sheet, kvz::art::CheckTileSheet(sheet)});
    const QImage icon = kvz::art::MakeIcon(font, 32);
    pictures.push_back({QStringLiteral("icon-32.png"), icon, kvz::art::CheckIcon(icon, 32)});
    for (const int size : {32, 48, 64, 128, 256}) {
        const QImage sized = kvz::art::MakeIcon(font, size);
        pictures.push_back(
            {QStringLiteral("icons/kavolenz-%1.png").arg(size), sized, kvz::art::CheckIcon(sized, size)});
    }
    const QImage logo = kvz::art::MakeLogo(font);
    pictures.push_back({QStringLiteral("logo.png"), logo, kvz::art::CheckEmblem(logo, QStringLiteral("logo"))});
    const std::pair<Arrow, const char*> arrows[] = {
        {Arrow::Down, "down"}, {Arrow::Left, "left"}, {Arrow::Up, "up"}, {Arrow::Right, "right"}};
    for (const auto& [direction, name] : arrows) {
        const QImage arrow = kvz::art::MakeArrow(direction);
        const QString file = QStringLiteral("arrow-%1.png").arg(QString::fromLatin1(name));
        pictures.push_back({file, arrow, kvz::art::CheckEmblem(arrow, file)});
    }
    return pictures;
}

// A 16 x 16 field at twice the size: the brick ring, random kinds on the floor, a frozen patch in the
// middle and a few empty cells, to judge the sheet as a player sees it.
QImage MockField(const QImage& sheet)
{
    QImage field(512, 512, QImage::Format_RGB32);
    QPainter painter(&field);
    kvz::art::Prng prng(2026);
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            kvz::SheetCell cell = kvz::art::WallCell();
            const bool ring = row == 0 || row == 15 || column == 0 || column == 15;
            if (!ring && (row < 4 || prng.Unit() < 0.2)) {
                cell = kvz::art::FloorCell();
            } else if (!ring) {
                const int kind = 1 + prng.Below(kvz::art::kKinds);
                const bool frozen = row >= 5 && row <= 10 && column >= 5 && column <= 10 && prng.Unit() < 0.4;
                cell = kvz::art::KindCell(kind, frozen);
            }
            painter.drawImage(32 * column, 32 * row, kvz::art::TileAt(sheet, cell));
        }
    }
    painter.end();
    return field.scaled(1024, 1024);
}

bool Report(const QStringList& problems)
{
    for (const QString& problem : problems) {
        std::fprintf(stderr, "kvz-gen-art: %s\n", qPrintable(problem));
    }
    return problems.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    // Only QImage, QPainter and the font machinery are used: no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString out_dir;
    QString compare_dir;
    QString preview_dir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--compare-with") && i + 1 < args.size()) {
            compare_dir = args[++i];
        } else if (args[i] == QLatin1String("--previews") && i + 1 < args.size()) {
            preview_dir = args[++i];
        } else if (out_dir.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
            out_dir = args[i];
        } else {
            out_dir.clear();
            break;
        }
    }
    if (out_dir.isEmpty()) {
        std::fprintf(stderr, "usage: kvz-gen-art OUT_DIR [--compare-with DIR] [--previews DIR]\n");
        return 2;
    }

    const QRawFont font(QString::fromLatin1(kFontFile), 64);
    if (!font.isValid()) {
        std::fprintf(stderr, "kvz-gen-art: cannot load %s (Debian package fonts-liberation)\n", kFontFile);
        return 1;
    }

    bool ok = true;
    const std::vector<Picture> pictures = DrawAll(font);
    const QDir out(out_dir);
    if (!out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "kvz-gen-art: cannot create %s/icons\n", qPrintable(out_dir));
        return 1;
    }
    for (const Picture& picture : pictures) {
        ok = Report(picture.problems) && ok;
        const QString path = out.filePath(picture.path);
        if (!picture.image.save(path, "PNG")) {
            Report({QStringLiteral("%1: cannot write").arg(path)});
            ok = false;
            continue;
        }
        // What is on disk must decode to exactly what was drawn.
        ok = Report(kvz::art::ComparePixels(picture.image, QImage(path), path)) && ok;
        if (!compare_dir.isEmpty()) {
            const QString committed = QDir(compare_dir).filePath(picture.path);
            ok = Report(kvz::art::ComparePixels(picture.image, QImage(committed), committed)) && ok;
        }
    }
    if (!preview_dir.isEmpty()) {
        QDir().mkpath(preview_dir);
        const QImage field = MockField(pictures.front().image);
        if (!field.save(QDir(preview_dir).filePath(QStringLiteral("field.png")))) {
            Report({QStringLiteral("cannot write the preview field")});
            ok = false;
        }
    }
    std::printf("kvz-gen-art: %zu pictures %s\n", pictures.size(), ok ? "written and checked" : "FAILED");
    return ok ? 0 : 1;
}
