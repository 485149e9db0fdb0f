// The driver's stand-in ports: each call becomes one line of output, in call order.
#include "headless_ports.h"

#include <charconv>
#include <cmath>

namespace kvz::sim {

namespace {

const char* CaptionName(Caption control) {
  switch (control) {
    case Caption::lblPoints: return "lblPoints";
    case Caption::lblHighIndex: return "lblHighIndex";
    case Caption::lblHighPoint: return "lblHighPoint";
  }
  // An enum value outside the listed enumerators prints as "?".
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

// Only '/' separates directories here. "music/a.mid" gives "a.mid", and a path without a slash
// comes back whole.
std::string_view FileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whole numbers print without a fraction, so 120.0 prints as "120", while 12.5 prints in the
// shortest form that reads back exactly.
std::string FormatWidth(double pixels) {
  char text[64];
  // The 1e15 bound keeps the cast to long long in range, so infinity falls to the floating-point
  // branch. NaN also fails the comparison and goes there.
  if (std::nearbyint(pixels) == pixels && std::fabs(pixels) < 1e15) {
    const auto end = std::to_chars(text, text + sizeof text, static_cast<long long>(pixels)).ptr;
    return std::string(text, end);
  }
  const auto end = std::to_chars(text, text + sizeof text, pixels).ptr;
  return std::string(text, end);
}

void TextDisplay::RefreshAfterClear() { out_ << "clear\n"; }
void TextDisplay::RefreshAfterRedraw(int cells_drawn) { out_ << "redraw " << cells_drawn << '\n'; }
void TextDisplay::DrawNextPair(const Pair& next, std::int16_t) {
  out_ << "next " << next[0].Kind << ' ' << next[1].Kind << '\n';
}
void TextDisplay::DrawTitle() { out_ << "title\n"; }
void TextDisplay::DrawGameOverText() { out_ << "text \"GameOver\"\n"; }

void TextPanel::SetCaption(Caption control, std::string_view text) {
  out_ << "caption " << CaptionName(control) << " \"" << text << "\"\n";
}
void TextPanel::SetBarWidth(Bar control, double pixels) {
  // Any bar other than shpG prints as shpD.
  out_ << "width " << (control == Bar::shpG ? "shpG" : "shpD") << ' ' << FormatWidth(pixels) << '\n';
}
void TextPanel::SetArrowVisible(std::int16_t gravity, bool visible) {
  out_ << (visible ? "show" : "hide") << " imgG(" << gravity << ")\n";
}
void TextPanel::SetEnabled(Button control, bool enabled) {
  // The enabled state is kept as well as printed, indexed by the button's enum value.
  enabled_[static_cast<std::size_t>(control)] = enabled;
  out_ << (enabled ? "enable " : "disable ") << ButtonName(control) << '\n';
}

void TextTimer::SetInterval(std::int32_t milliseconds) {
  // The interval is kept for the driver to read as well as printed.
  interval_ = milliseconds;
  out_ << "interval " << milliseconds << '\n';
}

void TextWindow::FocusGame() { out_ << "focus picGame\n"; }
void TextWindow::Quit() {
  // The quit flag is set before the line is printed, so the window reads as ended even if output
  // fails.
  ended_ = true;
  out_ << "quit\n";
}

bool ScriptedBoxes::AskSure() {
  // The prompt line is written before the scripted answer is taken, so each answer follows its
  // question in the output.
  out_ << "question \"Sure?\"\n";
  return TakeConfirm();
}
std::string ScriptedBoxes::AskName(std::string_view default_text) {
  out_ << "input \"" << default_text << "\"\n";
  return TakeAnswer();
}

void TextSound::PlayEffect(std::string_view name) { out_ << "sound " << name << '\n'; }
void TextSound::PlayWaveSync(const std::string& path) { out_ << "sound-wait " << FileName(path) << '\n'; }

void TextMusic::StartMusic(const std::string& path) { out_ << "music " << FileName(path) << '\n'; }
void TextMusic::StopMusic() { out_ << "music-stop\n"; }

void TextScoreFile::Save(std::int32_t high_point, const std::string& high_name) {
  // The save line comes first, then the call passes on to the wrapped file, so one line marks each
  // save.
  out_ << "save\n";
  file_.Save(high_point, high_name);
}

}  // namespace kvz::sim
