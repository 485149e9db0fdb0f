// How to play: a window of its own beside the game, a few short pages, each with a live demonstration
// played by the real rules in a small field drawn with the game's own tiles.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game_state.h"
#include "null_ports.h"
#include "ports.h"

class QLabel;
class QPushButton;

namespace kvz {

namespace script {
class Demonstration;
}

class MainWindow;

// One page: its title, its text (rich text) and the resource path of its demonstration script.
struct HowToPlayPage {
  QString title;
  QString text;
  QString script;
};
const std::vector<HowToPlayPage>& HowToPlayPages();

// The small field: plays a demonstration, one frame at a time, over and over.
class DemoField final : public QWidget, public Display {
 public:
  DemoField(const QImage& sheet, QWidget* parent);
  ~DemoField() override;

  // Plays `script` from its start, again and again; an empty script shows an empty field.
  void Play(std::string script);
  void Stop();
  bool playing() const { return timer_.isActive(); }
  // One step of the pace: the next frame, or the next moves of the script.
  void Advance();
  // The state of the game as the frame on screen shows it.
  const GameState& shown_state() const { return shown_.state; }

  // Display
  void DrawTile(std::string_view name, std::int16_t column, std::int16_t row) override;
  void RefreshAfterClear() override { KeepFrame(); }
  void RefreshAfterRedraw(int) override { KeepFrame(); }
  void DrawNextPair(const Pair&, std::int16_t) override { KeepFrame(); }
  void DrawTitle() override {}
  void DrawGameOverText() override;

  static constexpr int kFieldSide = 256;
  static constexpr int kStripHeight = 58;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Frame {
    QImage field;
    GameState state;
  };
  void Restart();
  void KeepFrame();
  // Puts the oldest frame kept on screen; false when there is none.
  bool ShowNextFrame();

  const QImage& sheet_;
  QImage picture_;
  std::deque<Frame> frames_;
  Frame shown_;
  std::string script_;
  // A demonstration has no panel and plays silently.
  NullPortSet nothing_;
  std::unique_ptr<script::Demonstration> demo_;
  QTimer timer_;
  int wait_ = 0;
};

class HowToPlay final : public QWidget {
 public:
  explicit HowToPlay(MainWindow& window);

  // Shows the window beside the game on the first page, or brings it forward if it is open.
  void Open();
  // Turns `by` pages forward (negative: back), staying within the pages.
  void Turn(int by);
  int page() const { return page_; }
  DemoField& field() { return *field_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowPage();
  void PlaceBesideGame();

  MainWindow& window_;
  int page_ = 0;
  QLabel* title_;
  QLabel* text_;
  QLabel* count_;
  QPushButton* back_;
  QPushButton* next_;
  DemoField* field_;
};

}  // namespace kvz
