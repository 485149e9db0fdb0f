// The window of a replay being watched: it says what it is in its title, greys the replayed game's
// buttons, and is steered by its own keys and menu (pause, pace, watch again, size, close). The replayed
// rules draw in the field exactly as they did in the game.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>

#include "replay_options.h"

class QAction;
class QMenu;
class QMessageBox;

namespace kvz {

class GameState;
class MainWindow;
class Music;
class ReplayPlayback;
class Sound;
class WindowScale;

class ReplayWindow final : public QObject {
 public:
  // `name` is how the title and messages call the file.
  ReplayWindow(GameState& state, MainWindow& window, WindowScale& scale, Sound& sound, Music& music,
               std::string program_dir, std::string script, QString name, replay::ReplayOptions options);
  ~ReplayWindow() override;

  // Plays the replay from its first line; a playback under way starts again.
  void Start();
  void TogglePause();
  // One step up or down the ladder of paces: 0.25, 0.5, 1, 2, 4, 8, 16, as fast as the window repaints.
  void Faster();
  void Slower();
  // The Close item: leaves the full screen, or else closes the window.
  void CloseOrLeaveFullScreen();

  ReplayPlayback& playback() { return *playback_; }
  const replay::ReplayOptions& pace() const { return options_; }
  QMenu& menu() { return *menu_; }
  // The notice shown at the end, while it is open.
  QMessageBox* end_notice() const;
  // The window's title without the state it adds.
  const QString& title() const { return title_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* Item(const QString& text, const QList<QKeySequence>& keys, void (ReplayWindow::*act)());
  void SetPace(const replay::ReplayOptions& options);
  // Shows that the replay has played to its end.
  void ShowReplayEnd();
  void ShowTitle();
  void OpenMenu(QPoint global);

  GameState& state_;
  MainWindow& window_;
  WindowScale& scale_;
  Sound& sound_;
  Music& music_;
  std::string program_dir_;
  std::string script_;
  QString name_;
  replay::ReplayOptions options_;
  QString title_;
  std::unique_ptr<ReplayPlayback> playback_;
  QMenu* menu_;
  QAction* pause_;
  QAction* sizes_[3];
  QAction* full_screen_;
  QPointer<QMessageBox> end_notice_;
};

// "KavolenZ replay — <when the game was recorded>, <its final score>", or the file's name where the file
// does not say.
QString ReplayTitle(const std::string& script, const QString& name);

}  // namespace kvz
