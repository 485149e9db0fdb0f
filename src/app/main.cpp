// The game: the one place that knows every concrete class, builds them once and wires them together.
#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <string>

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
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("KavolenZ"));
  QGuiApplication::setDesktopFileName(QStringLiteral("kavolenz"));

  // Sounds, songs and the high score live beside the executable.
  const std::string program_dir = QCoreApplication::applicationDirPath().toStdString();

  kvz::GameState state;
  kvz::MainWindow window;
  kvz::QtDisplay display(window);
  kvz::QtPanel panel(window);
  kvz::QtTimer timer;
  kvz::QtWindow window_port(window);
  kvz::QtBoxes boxes(window);
  // Audio: the do-nothing ports until the SDL_mixer ones are wired in here.
  kvz::NullSound sound;
  kvz::NullMusic music;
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
  return QApplication::exec();
}
