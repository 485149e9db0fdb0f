// The real window, the game's Qt ports, the real rules and lifecycle, with recording sound, music, score file and
// a repeatable random generator; plus helpers that read what the window shows.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "audio_switches.h"
#include "game_state.h"
#include "lifecycle.h"
#include "main_window.h"
#include "qt_ports.h"
#include "recording_ports.h"
#include "score_file.h"
#include "tiles.h"
#include "wiring.h"

namespace kvz::test {

// Kinds 1, 2, 3, 4, 1, 2, ... at level 1: every pair holds two different kinds.
class CyclingRandom final : public Random {
 public:
  void Reseed() override {}
  double Draw() override {
    const double value = kValues[next_ % 4];
    ++next_;
    return value;
  }

 private:
  static constexpr double kValues[4] = {0.0, 0.3, 0.6, 0.9};
  unsigned next_ = 0;
};

class MemoryScoreFile final : public ScoreFile {
 public:
  bool Load(std::int32_t& high_point, std::string& high_name) override {
    if (!present) return false;
    high_point = stored_point;
    high_name = stored_name;
    return true;
  }
  void Save(std::int32_t high_point, const std::string& high_name) override {
    ++saves;
    stored_point = high_point;
    stored_name = high_name;
  }
  bool present = true;
  std::int32_t stored_point = 500;
  std::string stored_name = "ABC";
  int saves = 0;
};

struct Rig {
  GameState state;
  MainWindow window;
  int quits = 0;
  // The game's own five ports; only the end of the program is counted instead.
  QtPortSet qt{window, [this] { ++quits; }};
  // Apart, so each log holds only its own calls.
  sim::RecordingPorts sound;
  sim::RecordingPorts music;
  // The options' switches, on: the recorders get every request as without them.
  SwitchableSound effects_switch{sound, true};
  SwitchableMusic music_switch{music, true};
  CyclingRandom random;
  MemoryScoreFile scores;
  Ports ports = qt.With(effects_switch, music_switch, random);
  Lifecycle life{state, ports, scores, "/nonexistent/kavolenz"};

  Rig() { WireWindow(window, qt.timer, life); }

  // What the player sees, at one pixel per pixel.
  QImage Shot() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The picture of field cell (column, row) as shown on screen.
  QImage Cell(const QImage& shot, int column, int row) const { return shot.copy(32 * column, 32 * row, 32, 32); }

  QImage Tile(std::string_view name) const {
    const auto cell = TileSheetCell(name);
    return window.picImage.copy(32 * cell.column, 32 * cell.row, 32, 32);
  }

  // A panel pixel at panel drawing-area coordinates.
  QRgb PanelPixel(const QImage& shot, int x, int y) const {
    const QPoint origin = window.picData->canvas()->mapTo(&window, QPoint(0, 0));
    return shot.pixel(origin.x() + x, origin.y() + y) & 0xFFFFFF;
  }

  void Click(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10)); }

  // Sends a key-down (and up) to the focused play surface, the way a keyboard does.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window.picGame, key, modifiers); }
};

// Answers the next modal box with `answer` once it is open (a box runs its own event loop).
inline void WhenModalOpens(std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      answer(box);
    }
  });
  poll->start();
}

}  // namespace kvz::test
