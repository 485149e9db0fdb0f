// The game: the one place that knows every concrete class, builds them once and wires them together.
#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <filesystem>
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
#include "display_check.h"
#include "game_state.h"
#include "ini_score_file.h"
#include "install_layout.h"
#include "lifecycle.h"
#include "main_window.h"
#include "options_menu.h"
#include "pad_driver.h"
#include "qt_ports.h"
#include "quit_signals.h"
#include "settings.h"
#include "window_scale.h"
#include "wiring.h"

namespace {

// How long after the start the window waits for the sound device at most: far longer than a sound
// server takes to answer, and short enough that the window still appears at once.
constexpr auto kAudioStartWait = std::chrono::milliseconds(400);

}  // namespace

int main(int argc, char* argv[]) {
  // First of all: a quit signal during the start-up ends the program at once, one after it reaches the
  // window, which ends cleanly.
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
  // Before the sound device's thread starts: SDL starts its subsystems one at a time.
  const std::unique_ptr<kvz::SdlGamePads> pads =
      kvz::SdlGamePads::Open(settings_dir.empty() ? std::string() : settings_dir + "/gamecontrollerdb.txt");

  // Sounds and songs are found from where the executable lies: beside it, or in the installed data folder.
  std::error_code error;
  const std::string program_dir =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
  const kvz::GameLayout layout = kvz::FindGameLayout(program_dir, KVZ_INSTALLED_DATA);

  // Opening the sound device takes a while; it happens on a thread of its own while Qt starts, and the
  // window waits for it only until a moment after the start, so a sound server that never answers
  // cannot hold it. Completion reports of the music run later on the window's thread.
  const kvz::Poster post = [](std::function<void()> call) {
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  };
  const auto audio_deadline = std::chrono::steady_clock::now() + kAudioStartWait;
  const std::unique_ptr<kvz::AudioSystem> audio = kvz::AudioSystem::Start(layout.data_dir, post);

  const std::unique_ptr<QApplication> app = kvz::OpenApplication(argc, argv);
  // No display name: Qt would add " — KavolenZ" to every other window's title, and the boxes' titles are
  // shown exactly. applicationDisplayName() still answers the application name.
  QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kavolenz"));

  kvz::GameState state;
  kvz::MainWindow window;
  kvz::QtDisplay display(window);
  kvz::QtPanel panel(window);
  kvz::QtTimer timer;
  kvz::QtWindow window_port(window);
  kvz::QtBoxes boxes(window);
  // Without any sound device the game plays on silently; the title sound is heard if the device is
  // there by the time the window loads.
  audio->WaitForDevice(audio_deadline);
  kvz::SwitchableSound sound(audio->sound(), settings.in_force().effects);
  kvz::SwitchableMusic music(audio->music(), settings.in_force().music);
  kvz::ClockRandom random([] {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return static_cast<std::uint64_t>(micros % (86'400LL * 1'000'000LL));
  });
  const kvz::ScoreFilePlace score_place = kvz::ScoreFileLocation(program_dir, layout.installed);
  kvz::IniScoreFile scores(score_place.path, score_place.read_fallback);

  const kvz::Ports ports{display, panel, timer, window_port, boxes, sound, music, random};
  kvz::Lifecycle lifecycle(state, ports, scores, layout.data_dir);
  kvz::WireWindow(window, timer, lifecycle);

  kvz::WindowScale scale(window);
  scale.Set(settings.in_force().scale);
  kvz::OptionsMenu options(window, {music, sound, scale, timer}, settings.in_force(),
                           [&settings, &settings_path](const kvz::SettingsEdit& edit) {
                             if (const std::string problem = settings.Change(edit); !problem.empty())
                               std::cerr << "kavolenz: " << settings_path << ": " << problem << "\n";
                           });
  std::unique_ptr<kvz::PadDriver> pad_driver = pads ? std::make_unique<kvz::PadDriver>(window, *pads) : nullptr;

  // SIGTERM, SIGINT, SIGHUP and a quit asked by the desktop session end the program like the close box;
  // a signal's exit status says it came, as the signal's own would (128 + its number).
  kvz::QuitSignals quit_signals([&window](int signal) {
    window.EndThen([signal] { QCoreApplication::exit(128 + signal); });
  });
  QObject::connect(app.get(), &QCoreApplication::aboutToQuit, &window, [&window] { window.EndOnce(); });

  lifecycle.Load();
  window.show();
  // The soundfont loads on its own thread, well before anyone can click START.
  audio->Warm();
  return QApplication::exec();
}
