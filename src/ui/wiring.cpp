// Every event enters the game through one of these calls, each run to its end before the next.
#include "wiring.h"

namespace kvz {

namespace {

// Runs the lifecycle's handling of an event, recorded when there is a recorder.
template <typename Call>
void RunRecorded(replay::Recorder* recorder, replay::Entry entry, std::int16_t key_code, Call call) {
  if (recorder == nullptr) {
    call();
  } else {
    recorder->Record(entry, key_code, call);
  }
}

}  // namespace

void WireWindow(MainWindow& window, QtTimer& timer, Lifecycle& lifecycle, replay::Recorder* recorder) {
  using replay::Entry;
  WindowHandlers handlers;
  handlers.start = [&lifecycle, recorder] { RunRecorded(recorder, Entry::kStart, 0, [&] { lifecycle.ClickStart(); }); };
  handlers.pause = [&lifecycle, recorder] { RunRecorded(recorder, Entry::kPause, 0, [&] { lifecycle.ClickPause(); }); };
  handlers.exit = [&lifecycle, recorder] { RunRecorded(recorder, Entry::kExit, 0, [&] { lifecycle.ClickExit(); }); };
  handlers.copy = [&lifecycle] { lifecycle.ClickCopy(); };
  handlers.key = [&lifecycle, recorder](std::int16_t code) {
    RunRecorded(recorder, Entry::kKey, code, [&] { lifecycle.game().HandleKey(code); });
  };
  handlers.close_steps = [&lifecycle, recorder] {
    RunRecorded(recorder, Entry::kClose, 0, [&] { lifecycle.Close(); });
  };
  window.SetHandlers(std::move(handlers));
  timer.OnTick(
      [&lifecycle, recorder] { RunRecorded(recorder, Entry::kTick, 0, [&] { lifecycle.game().GameTick(); }); });
}

}  // namespace kvz
