// Which window sizes fit a screen, where a resized window goes, and which screen pixel is which client
// pixel. Plain arithmetic on logical pixels, so every case can be tried without a screen.
#pragma once

namespace kvz::fit {

struct Size {
  int width = 0;
  int height = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// What the window manager adds around the client area: borders and the title bar.
struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Until the window manager has framed the window its frame is unknown; this is what a title bar and thin
// borders take on the usual desktops, so a size chosen before the first show is unlikely to be too large.
inline constexpr Margins kAssumedFrame{4, 32, 4, 4};

// The client area at `factor`, with `frame` around it, inside `available` (the screen less its panels).
bool Fits(Size client, int factor, Margins frame, Size available);

// The largest factor from 1 to `wanted` that fits; 1 when none does, as the window has no smaller size.
int LargestFitting(Size client, int wanted, Margins frame, Size available);

// The largest whole factor at which the client area fills no more than `screen` (full screen, no frame).
int FullScreenFactor(Size client, Size screen);

// The client area enlarged by the largest whole factor `area` holds, centred in it on whole pixels (the
// odd pixel goes right and down).
struct Enlargement {
  int factor = 1;
  int left = 0;
  int top = 0;
};
Enlargement CentredIn(Size client, Size area);

// Where a window of outer size `outer` goes after a change of size: centred on the centre of `before` (its
// frame before the change), then moved wholly inside `available`; one larger than the area keeps its
// top-left corner in the area, so its title bar and close box stay reachable.
Rect PlaceInside(Rect before, Size outer, Rect available);

// Where a second window of outer size `outer` goes so that it does not cover `other`: to its right, else
// to its left, else below, else above, each lined up with `other` and kept inside `available`; where none
// has room, offset down and right from `other` so its title bar and edges stay in view.
Rect Beside(Rect other, Size outer, Rect available);

// The client pixel under logical position `position` (a screen pixel divided by the platform's scale) on
// a picture enlarged `factor` times from `origin`: the pixel whose enlarged square holds it.
int ClientPixel(double position, int origin, int factor);

}  // namespace kvz::fit
