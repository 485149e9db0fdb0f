// The keyboard's commands beside the game keys: F2 or Ctrl+N clicks S T A R T, P or Pause clicks P A U S E,
// Ctrl+Q closes the window as its close box does, F1 opens How to play.
#pragma once

#include <QObject>
#include <Qt>
#include <functional>

namespace kvz {

class MainWindow;
class OptionsMenu;

enum class KeyboardCommand { kNone, kNewGame, kPause, kCloseWindow, kHowToPlay };

// The command a key-down asks for; kNone for every other key, the game's arrows included.
KeyboardCommand CommandForKey(int qt_key, Qt::KeyboardModifiers modifiers);

class KeyboardCommands final : public QObject {
 public:
  // `how_to_play` opens the How to play window.
  KeyboardCommands(MainWindow& window, std::function<void()> how_to_play);
  ~KeyboardCommands() override;

  // Carries out a command as its label's click would: a label that is greyed takes no click.
  void Run(KeyboardCommand command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow& window_;
  std::function<void()> how_to_play_;
};

// The first section of the options menu: New game, Pause, How to play and Quit with their keys; New game
// and Pause are greyed while their labels are.
void AddCommandItems(OptionsMenu& options, KeyboardCommands& commands, MainWindow& window);

// Tooltips on the panel's buttons, gauges, gravity arrow and next pair, saying what each is and its key.
void SetPanelTips(MainWindow& window);

}  // namespace kvz
