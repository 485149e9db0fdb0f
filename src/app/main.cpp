// The game: the one place that knows every concrete class, builds them once and wires them together.
#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "audio/audio_system.h"
#include "sdl_game_pads.h"

#include "audio_switches.h"
#include "clock_random.h"
#include "command_line.h"
#include "game_state.h"
#include "ini_score_file.h"
#include "lifecycle.h"
#include "main_window.h"
#include "null_ports.h"
#include "options_menu.h"
#include "pad_driver.h"
#include "qt_ports.h"
#include "quit_signals.h"
#include "settings.h"
#include "window_scale.h"
#include "wiring.h"

int main(int argc, char* argv[]) {
  // First of all, so that a signal during start-up is held until the window can end cleanly.
  kvz::CatchQuitSignals();

  const kvz::CommandLine command_line = kvz::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto status = kvz::RunWithoutWindow(command_line, "kavolenz", std::cout, std::cerr)) return *status;

  // A settings file the game cannot use means the defaults, one line here, and the file left alone.
  const std::string settings_dir = kvz::SettingsDirectory();
  const std::string settings_path = kvz::SettingsFilePath(settings_dir);
  const kvz::LoadedSettings loaded = kvz::LoadSettings(settings_path);
  if (!loaded.problem.empty())
    std::cerr << "kavolenz: " << settings_path << ": " << loaded.problem << "; playing with the default options\n";
  kvz::SettingsStore settings(settings_path, loaded.settings, command_line.overrides);

  // Sounds, songs and the high score live beside the executable.
  std::error_code error;
  const std::string program_dir =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();

  // Opening the sound device takes a while; it happens on a thread of its own while Qt starts, so the
  // window appears no later for it. Completion reports of the music run later on the window's thread.
  const kvz::Poster post = [](std::function<void()> call) {
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  };
  std::future<std::unique_ptr<kvz::AudioSystem>> opening =
      std::async(std::launch::async, [&program_dir, &post] { return kvz::AudioSystem::Open(program_dir, post); });

  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("KavolenZ"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kavolenz"));

  kvz::GameState state;
  kvz::MainWindow window;
  kvz::QtDisplay display(window);
  kvz::QtPanel panel(window);
  kvz::QtTimer timer;
  kvz::QtWindow window_port(window);
  kvz::QtBoxes boxes(window);
  // Without any sound device the game plays on silently.
  const std::unique_ptr<kvz::AudioSystem> audio = opening.get();
  kvz::NullSound null_sound;
  kvz::NullMusic null_music;
  kvz::SwitchableSound sound(audio ? audio->sound() : null_sound, settings.in_force().effects);
  kvz::SwitchableMusic music(audio ? audio->music() : null_music, settings.in_force().music);
  kvz::ClockRandom random([] {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return static_cast<std::uint64_t>(micros % (86'400LL * 1'000'000LL));
  });
  kvz::IniScoreFile scores(kvz::ScoreFileLocation(program_dir));

  const kvz::Ports ports{display, panel, timer, window_port, boxes, sound, music, random};
  kvz::Lifecycle lifecycle(state, ports, scores, program_dir);
  kvz::WireWindow(window, timer, lifecycle);

  kvz::WindowScale scale(window);
  scale.Set(settings.in_force().scale);
  kvz::OptionsMenu options(window, {music, sound, scale, timer}, settings.in_force(),
                           [&settings, &settings_path](const kvz::SettingsEdit& edit) {
                             if (const std::string problem = settings.Change(edit); !problem.empty())
                               std::cerr << "kavolenz: " << settings_path << ": " << problem << "\n";
                           });
  // After the sound device is open: SDL starts its subsystems one at a time.
  const std::unique_ptr<kvz::SdlGamePads> pads =
      kvz::SdlGamePads::Open(settings_dir.empty() ? std::string() : settings_dir + "/gamecontrollerdb.txt");
  std::unique_ptr<kvz::PadDriver> pad_driver = pads ? std::make_unique<kvz::PadDriver>(window, *pads) : nullptr;

  // SIGTERM, SIGINT, SIGHUP and a quit asked by the desktop session end the program like the close box.
  kvz::QuitSignals quit_signals([&window] {
    window.EndOnce();
    QCoreApplication::exit(0);
  });
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.EndOnce(); });

  lifecycle.Load();
  window.show();
  // The soundfont loads on its own thread, well before anyone can click START.
  if (audio) audio->Warm();
  return QApplication::exec();
}
