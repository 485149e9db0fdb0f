// Work held back until a window has been painted once: what a player waits for at the start is the
// window, and the sound device, the title sound and the game pads can come a moment later.
#pragma once

#include <functional>

class QWidget;

namespace kvz {

// Calls `then` once on the window's thread, as an event of its own after the first paint of `window` has
// finished. Nothing is called if the window is destroyed before it is painted.
void AfterFirstPaint(QWidget& window, std::function<void()> then);

}  // namespace kvz
