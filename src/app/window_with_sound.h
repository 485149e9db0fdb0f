// What a game and a watched replay both stand on: the player's options, the sound, the window, its size and
// the termination signals. Members are declared in the order they must live: each is built after the ones it
// uses and goes before them.
#pragma once

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/sound_module_slot.h"

#include "audio_switches.h"
#include "command_line.h"
#include "game_state.h"
#include "install_layout.h"
#include "main_window.h"
#include "pad_driver.h"
#include "settings.h"
#include "termination_signals.h"
#include "window_scale.h"

namespace kvz {

struct WindowWithSound {
  // `argc` is kept by the application, so it must outlive this. A replay being watched (`for_replay`) opens no
  // game pad and is told apart from the game's window by the desktop.
  WindowWithSound(int& argc, char** argv, const CommandLine& command_line, bool for_replay);
  WindowWithSound(const WindowWithSound&) = delete;
  WindowWithSound& operator=(const WindowWithSound&) = delete;

  // Shows the window and runs until the program ends; returns the exit status.
  int ShowAndRun();

  const bool watching;
  const std::string settings_dir;
  const std::string settings_path;
  SettingsStore settings;
  const std::filesystem::path program;
  const std::string program_dir;
  const GameLayout layout;
  // Before the application: the sound outlives every Qt object that could still ask it for something.
  SoundModuleSlot audio;
  const SoundModuleSetup sound_setup;
  const std::unique_ptr<QApplication> app;
  GameState state;
  MainWindow window;
  // Opened after the window's first paint, once the sound device is there (or given up).
  std::unique_ptr<PadSource> pads;
  std::unique_ptr<PadDriver> pad_driver;
  SwitchableSound sound;
  SwitchableMusic music;
  WindowScale scale;
  TerminationSignals termination_signals;
};

}  // namespace kvz
