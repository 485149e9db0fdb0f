// Builds the window and the sound shared by a game and a watched replay, in the order of their members.
#include "window_with_sound.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <iostream>
#include <system_error>
#include <utility>
#include <vector>

#include "after_first_paint.h"
#include "audio/module_loader.h"
#include "display_check.h"
#include "replay_menu.h"

namespace kvz {
namespace {

// How long after the start the window waits for the sound device at most: far longer than a sound
// server takes to answer, and short enough that the window still appears at once.
constexpr auto kAudioStartWait = std::chrono::milliseconds(400);
// How often the window looks whether the device has opened meanwhile.
constexpr auto kAudioLookInterval = std::chrono::milliseconds(2);

// A settings file the game cannot use means the defaults, one line here, and the file left alone: a change
// in the menu then holds for this run only.
SettingsStore OpenSettings(const std::string& path, const SettingsOverrides& overrides) {
  const LoadedSettings loaded = LoadSettings(path);
  if (!loaded.problem.empty())
    std::cerr << "kavolenz: " << path << ": " << loaded.problem << "; playing with the default options\n";
  return SettingsStore(path, loaded.settings, overrides, loaded.problem);
}

// Sounds and songs are found from where the executable lies: beside it, or in the installed data folder.
std::filesystem::path ThisProgram() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::unique_ptr<QApplication> OpenNamedApplication(int& argc, char** argv, bool watching) {
  // A replay's window is told apart from the game's by the desktop (its window class).
  if (watching) qputenv("RESOURCE_NAME", "kavolenz-replay");
  std::unique_ptr<QApplication> app = OpenApplication(argc, argv);
  // No display name: Qt would add " — KavolenZ" to every other window's title, and the boxes' titles are
  // shown exactly. applicationDisplayName() still answers the application name.
  QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kavolenz"));
  return app;
}

}  // namespace

WindowWithSound::WindowWithSound(int& argc, char** argv, const CommandLine& command_line, bool for_replay)
    : watching(for_replay),
      settings_dir(SettingsDirectory()),
      settings_path(SettingsFilePath(settings_dir)),
      settings(OpenSettings(settings_path, command_line.overrides)),
      program(ThisProgram()),
      program_dir(program.parent_path().string()),
      layout(FindGameLayout(program_dir, KVZ_INSTALLED_DATA)),
      // The sound's checks for an idle device run on the window's thread.
      sound_setup{
          layout.data_dir,
          [](std::function<void()> call) { QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection); },
          ModuleFolder(program_dir, layout.installed, KVZ_INSTALLED_LIB)},
      app(OpenNamedApplication(argc, argv, for_replay)),
      sound(audio.sound(), settings.in_force().effects),
      music(audio.music(), settings.in_force().music),
      scale(window),
      // SIGTERM, SIGINT, SIGHUP and the desktop session's logout close the program as the close box does;
      // a signal's exit status says it came, as the signal's own would (128 + its number).
      termination_signals(
          [this](int signal) { window.CloseFromOutside([signal] { QCoreApplication::exit(128 + signal); }); }) {
  // What the player waits for at the start is the window: the sound module (SDL and all it brings), the
  // sound device, the title sound and the game pads follow its first paint; until then the rules' requests
  // wait in the slot. The device opens on a thread of its own and is looked for a little while, so a sound
  // server that never answers cannot hold the window; the title sound, asked for at the window's load,
  // starts when the device is there. A replay being watched takes no input but the close, so it opens no
  // pad. SDL starts its subsystems one at a time: the pads once the device is there (or given up), so the
  // title sound waits for the device only.
  AfterFirstPaint(window, [this] {
    audio.Fill(LoadSoundModule(sound_setup.module_dir + "/" + kSoundModule, sound_setup, std::cerr));
    SoundModule* module = audio.module();
    if (module == nullptr) return;
    module->OpenDevice();
    auto* look = new QTimer(&window);
    const auto deadline = std::chrono::steady_clock::now() + kAudioStartWait;
    QObject::connect(look, &QTimer::timeout, look, [this, module, look, deadline] {
      const auto now = std::chrono::steady_clock::now();
      if (!module->WaitForDevice(now) && now < deadline) return;
      look->deleteLater();
      if (watching) return;
      std::vector<std::string> problems;
      pads = module->OpenPads(settings_dir.empty() ? std::string() : settings_dir + "/gamecontrollerdb.txt", problems);
      for (const std::string& problem : problems) std::cerr << "kavolenz: " << problem << '\n';
      if (pads) pad_driver = std::make_unique<PadDriver>(window, *pads);
    });
    look->start(kAudioLookInterval);
  });
  music.OnGame([this](bool running) { audio.HoldDevice(running); });

  // A size the screen cannot hold starts at the largest it can; the saved option is left as it is.
  const int wanted_scale = settings.in_force().scale;
  scale.Set(scale.LargestOffered(wanted_scale));
  if (command_line.overrides.values[OptionIndex(&Settings::scale)] && scale.factor() < wanted_scale)
    std::cerr << "kavolenz: --scale " << wanted_scale << " does not fit the screen; showing the window at "
              << scale.factor() << "\n";

  QObject::connect(app.get(), &QCoreApplication::aboutToQuit, &window, [this] { window.RunCloseStepsOnce(); });

  // Opened from the game's menu, a replay stands beside the game's window rather than over it.
  if (watching)
    if (const QRect game = WatchedFrom(); game.isValid()) window.PlaceBeside(game);
}

int WindowWithSound::ShowAndRun() {
  window.show();
  return QApplication::exec();
}

}  // namespace kvz
