// Every event enters the game through one of these calls, each run to its end before the next.
#include "wiring.h"

namespace kvz {

void WireWindow(MainWindow& window, QtTimer& timer, Lifecycle& lifecycle) {
  WindowHandlers handlers;
  handlers.start = [&lifecycle] { lifecycle.ClickStart(); };
  handlers.pause = [&lifecycle] { lifecycle.ClickPause(); };
  handlers.exit = [&lifecycle] { lifecycle.ClickExit(); };
  handlers.copy = [&lifecycle] { lifecycle.ClickCopy(); };
  handlers.key = [&lifecycle](std::int16_t code) { lifecycle.game().HandleKey(code); };
  handlers.close = [&lifecycle] { lifecycle.Close(); };
  window.SetHandlers(std::move(handlers));
  timer.OnTick([&lifecycle] { lifecycle.game().GameTick(); });
}

}  // namespace kvz
