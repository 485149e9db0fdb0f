// The game: the one place that knows every concrete class, builds them once and wires them together.
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "after_first_paint.h"
#include "audio/module_loader.h"
#include "audio/sound_module_slot.h"

#include "audio_switches.h"
#include "best_games_file.h"
#include "best_games_window.h"
#include "clock_random.h"
#include "command_line.h"
#include "display_check.h"
#include "game_pauser.h"
#include "game_state.h"
#include "how_to_play.h"
#include "ini_score_file.h"
#include "install_layout.h"
#include "keyboard_commands.h"
#include "lifecycle.h"
#include "main_window.h"
#include "options_menu.h"
#include "pad_driver.h"
#include "qt_ports.h"
#include "quit_signals.h"
#include "recorder.h"
#include "replay_file.h"
#include "replay_menu.h"
#include "replay_options.h"
#include "replay_playback.h"
#include "replay_refusal.h"
#include "replay_shelf.h"
#include "replay_window.h"
#include "settings.h"
#include "watch_claim.h"
#include "window_scale.h"
#include "wiring.h"

namespace {

// How long after the start the window waits for the sound device at most: far longer than a sound
// server takes to answer, and short enough that the window still appears at once.
constexpr auto kAudioStartWait = std::chrono::milliseconds(400);
// How often the window looks whether the device has opened meanwhile.
constexpr auto kAudioLookInterval = std::chrono::milliseconds(2);

// The replay the command line asks to watch, read and played once without a window; a bad one ends the
// program here with a message naming the file and line.
struct Watching {
  kvz::replay::ReplayOptions options;
  std::string script;
};
std::optional<Watching> ReplayToWatch(const kvz::replay::ReplayOptions& options, std::string& refusal) {
  kvz::replay::ReplayText file = kvz::replay::ReadReplayFile(options.file);
  if (!file.error.empty()) {
    refusal =
        options.file + (file.error_line > 0 ? ", line " + std::to_string(file.error_line) : "") + ": " + file.error;
    return std::nullopt;
  }
  if (const auto fault = kvz::replay::CheckReplay(file.text)) {
    refusal = options.file + ", line " + std::to_string(fault->line) + ": " + fault->message;
    return std::nullopt;
  }
  return Watching{options, std::move(file.text)};
}

}  // namespace

int main(int argc, char* argv[]) {
  // First of all: a quit signal during the start-up ends the program at once, one after it reaches the
  // window, which ends cleanly.
  kvz::CatchQuitSignals();

  const kvz::CommandLine command_line = kvz::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto status = kvz::RunWithoutWindow(command_line, "kavolenz", std::cout, std::cerr)) return *status;
  std::optional<Watching> watching;
  // Held until the program ends: one watch window per replay file. A second watch of a file already shown
  // ends here, before the file is even checked.
  std::unique_ptr<kvz::replay::WatchClaim> claim;
  if (command_line.replay) {
    claim = std::make_unique<kvz::replay::WatchClaim>(command_line.replay->file);
    if (claim->held_elsewhere()) {
      std::cerr << "kavolenz: " << command_line.replay->file << " is already being watched\n";
      return 0;
    }
    std::string refusal;
    watching = ReplayToWatch(*command_line.replay, refusal);
    if (!watching) {
      std::cerr << "kavolenz: " << refusal << '\n';
      if (command_line.replay->refusal_box) {
        const std::unique_ptr<QApplication> app = kvz::OpenApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
        kvz::ShowReplayRefusal(QString::fromLocal8Bit(refusal.c_str()));
      }
      return kvz::kUsageExitStatus;
    }
  }

  // A settings file the game cannot use means the defaults, one line here, and the file left alone: a change
  // in the menu then holds for this run only.
  const std::string settings_dir = kvz::SettingsDirectory();
  const std::string settings_path = kvz::SettingsFilePath(settings_dir);
  const kvz::LoadedSettings loaded = kvz::LoadSettings(settings_path);
  if (!loaded.problem.empty())
    std::cerr << "kavolenz: " << settings_path << ": " << loaded.problem << "; playing with the default options\n";
  kvz::SettingsStore settings(settings_path, loaded.settings, command_line.overrides, loaded.problem);

  // Sounds and songs are found from where the executable lies: beside it, or in the installed data folder.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string program_dir = program.parent_path().string();
  const kvz::GameLayout layout = kvz::FindGameLayout(program_dir, KVZ_INSTALLED_DATA);

  // Nothing of the sound is even loaded before the window's first paint (see below): the rules' requests
  // wait in the slot until then. The sound's checks for an idle device run on the window's thread.
  kvz::SoundModuleSlot audio;
  const kvz::SoundModuleSetup sound_setup{
      layout.data_dir,
      [](std::function<void()> call) { QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection); },
      kvz::ModuleFolder(program_dir, layout.installed, KVZ_INSTALLED_LIB)};

  // A replay's window is told apart from the game's by the desktop (its window class).
  if (watching) qputenv("RESOURCE_NAME", "kavolenz-replay");
  const std::unique_ptr<QApplication> app = kvz::OpenApplication(argc, argv);
  // No display name: Qt would add " — KavolenZ" to every other window's title, and the boxes' titles are
  // shown exactly. applicationDisplayName() still answers the application name.
  QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kavolenz"));

  kvz::GameState state;
  kvz::MainWindow window;
  // What the player waits for at the start is the window: the sound module (SDL and all it brings), the
  // sound device, the title sound and the game pads follow its first paint. The device opens on a thread
  // of its own and is looked for a little while, so a sound server that never answers cannot hold the
  // window; the title sound, asked for at the window's load, starts when the device is there. A replay
  // being watched takes no input but the close, so it opens no pad. SDL starts its subsystems one at a
  // time: the pads once the device is there (or given up), so the title sound waits for the device only.
  std::unique_ptr<kvz::PadSource> pads;
  std::unique_ptr<kvz::PadDriver> pad_driver;
  kvz::AfterFirstPaint(window, [&] {
    audio.Fill(kvz::LoadSoundModule(sound_setup.module_dir + "/" + kvz::kSoundModule, sound_setup, std::cerr));
    kvz::SoundModule* module = audio.module();
    if (module == nullptr) return;
    module->OpenDevice();
    auto* look = new QTimer(&window);
    const auto deadline = std::chrono::steady_clock::now() + kAudioStartWait;
    QObject::connect(look, &QTimer::timeout, look, [&, module, look, deadline] {
      const auto now = std::chrono::steady_clock::now();
      if (!module->WaitForDevice(now) && now < deadline) return;
      look->deleteLater();
      if (watching) return;
      std::vector<std::string> problems;
      pads = module->OpenPads(settings_dir.empty() ? std::string() : settings_dir + "/gamecontrollerdb.txt", problems);
      for (const std::string& problem : problems) std::cerr << "kavolenz: " << problem << '\n';
      if (pads) pad_driver = std::make_unique<kvz::PadDriver>(window, *pads);
    });
    look->start(kAudioLookInterval);
  });
  kvz::SwitchableSound sound(audio.sound(), settings.in_force().effects);
  kvz::SwitchableMusic music(audio.music(), settings.in_force().music);
  music.OnGame([&audio](bool running) { audio.HoldDevice(running); });
  kvz::WindowScale scale(window);
  // A size the screen cannot hold starts at the largest it can; the saved option is left as it is.
  const int wanted_scale = settings.in_force().scale;
  scale.Set(scale.LargestOffered(wanted_scale));
  if (command_line.overrides.scale && scale.factor() < wanted_scale)
    std::cerr << "kavolenz: --scale " << wanted_scale << " does not fit the screen; showing the window at "
              << scale.factor() << "\n";

  // SIGTERM, SIGINT, SIGHUP and a quit asked by the desktop session end the program like the close box;
  // a signal's exit status says it came, as the signal's own would (128 + its number).
  kvz::QuitSignals quit_signals(
      [&window](int signal) { window.EndThen([signal] { QCoreApplication::exit(128 + signal); }); });
  QObject::connect(app.get(), &QCoreApplication::aboutToQuit, &window, [&window] { window.EndOnce(); });

  // Watching a replay plays with the player's sound options and size, and its menu steers only the replay:
  // it changes no option, reads no high score and records nothing.
  if (watching) {
    // Opened from the game's menu, the replay stands beside the game's window rather than over it.
    if (const QRect game = kvz::WatchedFrom(); game.isValid()) window.PlaceBeside(game);
    kvz::ReplayWindow replay_window(state, window, scale, sound, music, layout.data_dir, watching->script,
                                    QString::fromStdString(watching->options.file), watching->options);
    replay_window.Start();
    window.show();
    return QApplication::exec();
  }

  kvz::QtDisplay display(window);
  kvz::QtPanel panel(window);
  kvz::QtTimer timer;
  kvz::QtWindow window_port(window);
  kvz::QtBoxes boxes(window);
  kvz::ClockRandom random([] {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return static_cast<std::uint64_t>(micros % (86'400LL * 1'000'000LL));
  });
  const kvz::ScoreFilePlace score_place = kvz::ScoreFileLocation(program_dir, layout.installed);
  kvz::IniScoreFile scores(score_place.path, score_place.read_fallback);

  // Every game is recorded from START to its end and kept as a replay; "record.kvz" only while this game's
  // record is the one in the score file; the best ten keep theirs too.
  kvz::replay::ReplayShelf shelf(kvz::replay::ReplayFolder(), std::cerr,
                                 [&scores, &state](const std::function<void()>& keep) {
                                   return scores.WhileHoldingRecord(state.HighPoint, state.HighName, keep);
                                 });
  kvz::best::BestGamesFile best_games(kvz::best::BestGamesFolder(), std::cerr);
  kvz::best::TallyingSound tallied_sound(sound, state);
  kvz::best::BestGamesKeeper best_keeper(shelf, best_games, state, tallied_sound);
  kvz::replay::Recorder recorder(state, best_keeper);
  kvz::replay::RecordedRandom recorded_random(random, recorder);
  kvz::replay::RecordedBoxes recorded_boxes(boxes, recorder);

  const kvz::Ports ports{display, panel, timer, window_port, recorded_boxes, tallied_sound, music, recorded_random};
  kvz::Lifecycle lifecycle(state, ports, scores, layout.data_dir, &recorder);
  kvz::WireWindow(window, timer, lifecycle, &recorder);

  // The options menu, and every window of ours, hold a running game paused while they are open.
  kvz::GamePauser pauser(window, timer);
  kvz::OptionsMenu options(window, {music, sound, scale, timer, &pauser}, settings.in_force(),
                           [&settings, &settings_path](const kvz::SettingsEdit& edit) {
                             if (const std::string problem = settings.Change(edit); !problem.empty())
                               std::cerr << "kavolenz: " << settings_path << ": " << problem << "\n";
                           });
  // A replay opened from the menu or the best games pauses the game being played, and plays with this run's
  // sound and size, beside the game's window.
  const kvz::WatchHooks watch_hooks{[&pauser] { pauser.PauseForGood(); },
                                    [&settings, &scale] {
                                      return kvz::WatchArguments(settings.in_force().music, settings.in_force().effects,
                                                                 scale.factor());
                                    },
                                    [&window] { return window.frameGeometry(); }};
  kvz::AddReplayItems(options, program.string(), shelf.LastPath(), shelf.RecordPath(), watch_hooks);
  // Best games and How to play are built on their first open: their widgets cost the start tens of
  // milliseconds, and most runs never open them.
  std::unique_ptr<kvz::BestGamesWindow> best_window;
  const auto open_best_games = [&] {
    if (!best_window) {
      best_window = std::make_unique<kvz::BestGamesWindow>(
          window, best_games, [&best_keeper] { return best_keeper.last_entry(); },
          [&window, &watch_hooks, game = program.string()](const std::string& file) {
            kvz::WatchReplay(&window, game, file, watch_hooks);
          });
      pauser.HoldWhileShown(*best_window);
    }
    best_window->Open();
  };
  options.AddItem(QStringLiteral("&Best games…"), open_best_games, QKeySequence(Qt::CTRL | Qt::Key_B));
  pauser.HoldWhileShown(options.menu());
  // The keyboard's commands, their menu section and the panel's tooltips; How to play holds the game too.
  std::unique_ptr<kvz::HowToPlay> how_to_play;
  kvz::KeyboardCommands commands(window, [&] {
    if (!how_to_play) {
      how_to_play = std::make_unique<kvz::HowToPlay>(window);
      pauser.HoldWhileShown(*how_to_play);
    }
    how_to_play->Open();
  });
  kvz::AddCommandItems(options, commands, window);
  kvz::SetPanelTips(window);

  lifecycle.Load();
  window.show();
  return QApplication::exec();
}
