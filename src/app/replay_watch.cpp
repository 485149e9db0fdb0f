// Reads and checks the replay to watch, then builds its window.
#include "replay_watch.h"

#include <QCoreApplication>
#include <QString>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "display_check.h"
#include "replay_file.h"
#include "replay_refusal.h"
#include "watch_claim.h"

namespace kvz {
namespace {

// Read and played once without a window; a bad one is refused with the file and line.
std::optional<CheckedReplay> ReadReplayToWatch(const replay::ReplayOptions& options, std::string& refusal) {
  replay::ReplayText file = replay::ReadReplayFile(options.file);
  if (!file.error.empty()) {
    refusal =
        options.file + (file.error_line > 0 ? ", line " + std::to_string(file.error_line) : "") + ": " + file.error;
    return std::nullopt;
  }
  if (const auto fault = replay::CheckReplay(file.text)) {
    refusal = options.file + ", line " + std::to_string(fault->line) + ": " + fault->message;
    return std::nullopt;
  }
  return CheckedReplay{options, std::move(file.text)};
}

}  // namespace

ReplayWatch::ReplayWatch(int& argc, char** argv, const CommandLine& command_line, CheckedReplay checked)
    : replay(std::move(checked)),
      shell(argc, argv, command_line, true),
      replay_window(shell.state, shell.window, shell.scale, shell.sound, shell.music, shell.layout.data_dir,
                    replay.script, QString::fromStdString(replay.options.file), replay.options) {}

int ReplayWatch::Run() {
  replay_window.Start();
  return shell.ShowAndRun();
}

int RunReplayWatch(int& argc, char** argv, const CommandLine& command_line) {
  const replay::ReplayOptions& options = *command_line.replay;
  // Held until the program ends: a second watch of a file already shown ends here, before the file is even
  // checked.
  const replay::WatchClaim claim(options.file);
  if (claim.held_elsewhere()) {
    std::cerr << "kavolenz: " << options.file << " is already being watched\n";
    return 0;
  }
  std::string refusal;
  std::optional<CheckedReplay> checked = ReadReplayToWatch(options, refusal);
  if (!checked) {
    std::cerr << "kavolenz: " << refusal << '\n';
    if (options.refusal_box) {
      const std::unique_ptr<QApplication> app = OpenApplication(argc, argv);
      QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
      ShowReplayRefusal(QString::fromLocal8Bit(refusal.c_str()));
    }
    return kUsageExitStatus;
  }
  ReplayWatch watch(argc, argv, command_line, std::move(*checked));
  return watch.Run();
}

}  // namespace kvz
