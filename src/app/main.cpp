// The game: the one place that knows every concrete class, builds them once and wires them together.
#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "audio/audio_system.h"

#include "clock_random.h"
#include "game_state.h"
#include "ini_score_file.h"
#include "lifecycle.h"
#include "main_window.h"
#include "null_ports.h"
#include "qt_ports.h"
#include "quit_signals.h"
#include "wiring.h"

int main(int argc, char* argv[]) {
  // First of all, so that a signal during start-up is held until the window can end cleanly.
  kvz::CatchQuitSignals();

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
  // Without any sound device the game plays on silently.
  const std::unique_ptr<kvz::AudioSystem> audio = opening.get();
  kvz::NullSound null_sound;
  kvz::NullMusic null_music;
  kvz::Sound& sound = audio ? audio->sound() : null_sound;
  kvz::Music& music = audio ? audio->music() : null_music;
  kvz::ClockRandom random([] {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return static_cast<std::uint64_t>(micros % (86'400LL * 1'000'000LL));
  });
  kvz::IniScoreFile scores(kvz::ScoreFileLocation(program_dir));

  const kvz::Ports ports{display, panel, timer, window_port, boxes, sound, music, random};
  kvz::Lifecycle lifecycle(state, ports, scores, program_dir);
  kvz::WireWindow(window, timer, lifecycle);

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
