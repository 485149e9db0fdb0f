// What every picture the generator writes must satisfy; each check returns its failures as text.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace kvz::art {

// Size, layout of the sixteen tiles, greyed = luma of normal, Jari's near-greyness, seamless grounds.
QStringList CheckTileSheet(const QImage& sheet);

// An opaque square picture of the given size.
QStringList CheckIcon(const QImage& icon, int size);

// A 32 x 32 picture on a transparent ground: clear corners and border, ink of the given colour class.
QStringList CheckEmblem(const QImage& image, const QString& name);

// The decoded pixels of two pictures differ nowhere (compared as 32-bit ARGB).
QStringList ComparePixels(const QImage& made, const QImage& stored, const QString& name);

} // namespace kvz::art
