// The context menu of options (right click, the Menu key, Shift+F10) with its shortcuts, and the
// pause when the window loses the focus.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>

#include "settings.h"

class QAction;
class QMenu;

namespace kvz {

class GamePauser;
class MainWindow;
class QtTimer;
class SwitchableMusic;
class SwitchableSound;
class WindowScale;

// What the options act on; each already set to the settings in force when the menu is made.
struct OptionTargets {
  SwitchableMusic& music;
  SwitchableSound& effects;
  WindowScale& scale;
  QtTimer& timer;                // tells a running, unpaused game
  GamePauser* pauser = nullptr;  // holds the game while the About box is open
};

class OptionsMenu final : public QObject {
 public:
  // `changed` is called with the edit each time the player changes an option (the app saves it);
  // nothing calls it otherwise. `settings` are those in force.
  OptionsMenu(MainWindow& window, const OptionTargets& targets, const Settings& settings,
              std::function<void(const SettingsEdit&)> changed);
  ~OptionsMenu() override;

  // Adds an item above "About KavolenZ"; `shortcut` is shown beside it and works with the menu closed.
  QAction* AddItem(const QString& text, std::function<void()> triggered, const QKeySequence& shortcut = {});

  // Shows the menu at `global` (screen coordinates); returns at once.
  void Open(QPoint global);
  QMenu& menu() { return *menu_; }
  const Settings& settings() const { return settings_; }

  // The menu's items, for the tests: an on/off option's by the member it sets.
  QAction* item(bool Settings::*member) const { return on_off_[OptionIndex(member)]; }
  QAction* music() const { return item(&Settings::music); }
  QAction* effects() const { return item(&Settings::effects); }
  QAction* pause_on_focus_loss() const { return item(&Settings::pause_on_focus_loss); }
  QAction* size(int factor) const { return sizes_[factor - Settings::kMinScale]; }
  QAction* full_screen() const { return full_screen_; }
  QMenu& sizes_menu() { return *sizes_menu_; }
  QAction* about() const { return about_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* Checkable(const QString& text, bool checked, const QKeySequence& shortcut);
  // What an on/off option switches at once besides the setting (the sound's ports); empty for one that is
  // only read when it matters.
  std::function<void(bool)> LiveSwitch(bool Settings::*member);
  void Change(const SettingsEdit& edit);
  void ShowAbout();
  // Before the menu shows: the sizes the screen holds now, the size in force, and the window's enlargement.
  void Refresh();
  void PauseIfPlaying();

  MainWindow& window_;
  OptionTargets targets_;
  Settings settings_;
  std::function<void(const SettingsEdit&)> changed_;
  QMenu* menu_;
  // By the option's place in kOptions; null for an option without an item of its own.
  QAction* on_off_[kOptionCount] = {};
  QMenu* sizes_menu_;
  QAction* sizes_[Settings::kMaxScale - Settings::kMinScale + 1];
  QAction* full_screen_;
  QAction* about_separator_;
  QAction* about_;
};

}  // namespace kvz
