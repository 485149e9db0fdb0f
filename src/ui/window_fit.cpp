// The window's fit on its screen.
#include "window_fit.h"

#include <algorithm>
#include <cmath>

namespace kvz::fit {

bool Fits(Size client, int factor, Margins frame, Size available) {
  const int width = client.width * factor + frame.left + frame.right;
  const int height = client.height * factor + frame.top + frame.bottom;
  return width <= available.width && height <= available.height;
}

int LargestFitting(Size client, int wanted, Margins frame, Size available) {
  for (int factor = wanted; factor > 1; --factor)
    if (Fits(client, factor, frame, available)) return factor;
  return 1;
}

int FullScreenFactor(Size client, Size screen) {
  if (client.width <= 0 || client.height <= 0) return 1;
  return std::max(1, std::min(screen.width / client.width, screen.height / client.height));
}

Enlargement CentredIn(Size client, Size area) {
  const int factor = FullScreenFactor(client, area);
  return {factor, (area.width - client.width * factor) / 2, (area.height - client.height * factor) / 2};
}

namespace {

// One axis: centred on `centre2 / 2` (twice the centre, so a half pixel is not lost), then inside.
int Place(int centre2, int length, int area_start, int area_length) {
  // The half pixel goes up and left, as an integer division of the difference would put it.
  int start = static_cast<int>(std::floor((centre2 - length) / 2.0));
  start = std::min(start, area_start + area_length - length);
  return std::max(start, area_start);
}

}  // namespace

Rect PlaceInside(Rect before, Size outer, Rect available) {
  return {Place(2 * before.left + before.width, outer.width, available.left, available.width),
          Place(2 * before.top + before.height, outer.height, available.top, available.height), outer.width,
          outer.height};
}

Rect Beside(Rect other, Size outer, Rect available) {
  const int area_right = available.left + available.width;
  const int area_bottom = available.top + available.height;
  const auto inside = [&](int start, int length, int area_start, int area_end) {
    return std::max(std::min(start, area_end - length), area_start);
  };
  const int level_top = inside(other.top, outer.height, available.top, area_bottom);
  const int level_left = inside(other.left, outer.width, available.left, area_right);
  if (other.left + other.width + outer.width <= area_right)
    return {other.left + other.width, level_top, outer.width, outer.height};
  if (other.left - outer.width >= available.left)
    return {other.left - outer.width, level_top, outer.width, outer.height};
  if (other.top + other.height + outer.height <= area_bottom)
    return {level_left, other.top + other.height, outer.width, outer.height};
  if (other.top - outer.height >= available.top)
    return {level_left, other.top - outer.height, outer.width, outer.height};
  constexpr int kCascade = 48;
  return {inside(other.left + kCascade, outer.width, available.left, area_right),
          inside(other.top + kCascade, outer.height, available.top, area_bottom), outer.width, outer.height};
}

int ClientPixel(double position, int origin, int factor) {
  // A hair of tolerance: a logical position is a device pixel divided by the scale, which a binary
  // fraction may put just below the whole number it stands for.
  return static_cast<int>(std::floor((position - origin) / factor + 1e-9));
}

}  // namespace kvz::fit
