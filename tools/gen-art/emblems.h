// The window icon, the side panel's logo and the four gravity arrows.
#pragma once

#include <QImage>
#include <QRawFont>

namespace kvz::art {

enum class Arrow { Down, Left, Up, Right };

// A bold italic black "Z" over a wall of light grey bricks, drawn natively at size x size.
QImage MakeIcon(const QRawFont& font, int size);

// A light grey italic "Z" with black shading along its right and lower edges, on a transparent ground.
QImage MakeLogo(const QRawFont& font);

// A solid black arrow with a dotted outline trailing behind and beside it, on a transparent ground.
QImage MakeArrow(Arrow direction);

} // namespace kvz::art
