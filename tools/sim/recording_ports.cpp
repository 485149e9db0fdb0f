// The recording ports: one line per call, in the driver's words.
#include "recording_ports.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace kvz::sim {

namespace {

// Each enumerator prints as its own name; "?" covers any value outside the three listed.
const char* CaptionName(Caption control) {
  switch (control) {
    case Caption::lblPoints: return "lblPoints";
    case Caption::lblHighIndex: return "lblHighIndex";
    case Caption::lblHighPoint: return "lblHighPoint";
  }
  return "?";
}

const char* ButtonName(Button control) {
  switch (control) {
    case Button::lblStart: return "lblStart";
    case Button::lblPause: return "lblPause";
    case Button::lblExit: return "lblExit";
  }
  return "?";
}

}  // namespace

// With no "/" the whole path comes back, and a trailing "/" gives an empty name;
// "music/Level1.wav" gives "Level1.wav".
std::string_view FileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A whole value below 1e15 in magnitude is cast to long long, which that bound keeps in range, so
// 120.0 prints "120". Anything else, 12.5 or NaN or infinity, takes the shortest round-trip double
// form, e.g. "12.5".
std::string FormatWidth(double pixels) {
  char text[64];
  if (std::nearbyint(pixels) == pixels && std::fabs(pixels) < 1e15) {
    const auto end = std::to_chars(text, text + sizeof text, static_cast<long long>(pixels)).ptr;
    return std::string(text, end);
  }
  const auto end = std::to_chars(text, text + sizeof text, pixels).ptr;
  return std::string(text, end);
}

// The constructor fixes the target once: with a stream, lines are written at once and `log` stays
// empty.
void RecordingPorts::Record(std::string line) {
  if (out_ != nullptr) {
    *out_ << line << '\n';
  } else {
    log.push_back(std::move(line));
  }
}

std::vector<std::string> RecordingPorts::Calls() const {
  std::vector<std::string> calls;
  for (const std::string& line : log)
    if (line.rfind("tile ", 0) != 0) calls.push_back(line);
  return calls;
}

void RecordingPorts::DrawTile(std::string_view name, std::int16_t column, std::int16_t row) {
  // Without record_everything a tile leaves no line; the redraw line's count still covers it.
  if (record_everything) Record("tile " + std::string(name) + ' ' + std::to_string(column) + ' ' + std::to_string(row));
}
void RecordingPorts::RefreshAfterClear() { Record("clear"); }
void RecordingPorts::RefreshAfterRedraw(int cells_drawn) { Record("redraw " + std::to_string(cells_drawn)); }
void RecordingPorts::DrawNextPair(const Pair& next, std::int16_t gravity) {
  // Kept because the "next" line prints only the two kinds; next_gravity() reads it back.
  next_gravity_ = gravity;
  Record("next " + std::to_string(next[0].Kind) + ' ' + std::to_string(next[1].Kind));
}
void RecordingPorts::DrawTitle() { Record("title"); }
void RecordingPorts::DrawGameOverText() { Record("text \"GameOver\""); }

void RecordingPorts::SetCaption(Caption control, std::string_view text) {
  Record(std::string("caption ") + CaptionName(control) + " \"" + std::string(text) + '"');
}
void RecordingPorts::SetBarWidth(Bar control, double pixels) {
  Record(std::string("width ") + (control == Bar::shpG ? "shpG " : "shpD ") + FormatWidth(pixels));
}
void RecordingPorts::SetArrowVisible(std::int16_t gravity, bool visible) {
  Record(std::string(visible ? "show" : "hide") + " imgG(" + std::to_string(gravity) + ')');
}
void RecordingPorts::SetEnabled(Button control, bool enabled) {
  // The host keeps the enabled flags that Enabled() reports, so a later click check sees this
  // change.
  host_.SetEnabled(control, enabled);
  Record(std::string(enabled ? "enable " : "disable ") + ButtonName(control));
}

void RecordingPorts::SetInterval(std::int32_t milliseconds) {
  // The host holds the value that Interval() returns.
  host_.SetInterval(milliseconds);
  Record("interval " + std::to_string(milliseconds));
}

void RecordingPorts::CenterOnScreen() {
  if (record_everything) Record("center");
}
void RecordingPorts::FocusGame() { Record("focus picGame"); }
void RecordingPorts::Quit() {
  host_.Quit();
  Record("quit");
}

bool RecordingPorts::AskSure() {
  // The question line comes before the scripted answer is taken from the host.
  Record("question \"Sure?\"");
  return host_.AskSure();
}
std::string RecordingPorts::AskName(std::string_view default_text) {
  Record("input \"" + std::string(default_text) + '"');
  return host_.AskName(default_text);
}
void RecordingPorts::ShowSupport() {
  if (record_everything) Record("support");
}

void RecordingPorts::PlayEffect(std::string_view name) { Record("sound " + std::string(name)); }
void RecordingPorts::PlayWaveSync(const std::string& path) { Record("sound-wait " + std::string(FileName(path))); }
void RecordingPorts::StartMusic(const std::string& path) { Record("music " + std::string(FileName(path))); }
void RecordingPorts::StopMusic() { Record("music-stop"); }

void RecordingPorts::Reseed() {
  if (record_everything) Record("reseed");
}
double RecordingPorts::Draw() {
  // Draw writes no line; once the host's queue is empty and draw_when_empty is set, that value is
  // returned every time without touching the queue.
  if (host_.draws_left() == 0 && draw_when_empty) return *draw_when_empty;
  return host_.Draw();
}

void RecordingPorts::GameOver() { Record("gameover"); }

void RecordingScoreFile::Save(std::int32_t high_point, const std::string& high_name) {
  // The "save" line is written before the wrapped file is asked to save.
  log_.Record("save");
  file_.Save(high_point, high_name);
}

}  // namespace kvz::sim
