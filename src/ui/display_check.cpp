// Qt reports a display it cannot open as warnings and then a fatal message; while the application is
// being created, those are held back and the fatal one becomes our own line and exit status.
#include "display_check.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kvz {

namespace {

struct HeldMessage {
  QtMsgType type;
  std::string category;
  std::string file;
  int line;
  std::string function;
  QString text;
};

std::mutex g_held_mutex;
std::vector<HeldMessage> g_held;

std::string DisplayName() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) return "(platform \"" + platform.toStdString() + "\")";
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  const QByteArray x11 = qgetenv("DISPLAY");
  if (!x11.isEmpty()) return "\"" + x11.toStdString() + "\"";
  if (!wayland.isEmpty()) return "\"" + wayland.toStdString() + "\"";
  return "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

// What Qt said before it gave up, as it would have printed it: the reason the display could not be
// opened is there (the fatal message itself only suggests reinstalling).
void PassOnHeld() {
  const std::lock_guard lock(g_held_mutex);
  for (const HeldMessage& message : g_held) {
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    const QByteArray line = qFormatLogMessage(message.type, context, message.text).toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
  }
}

void HoldOrExit(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    PassOnHeld();
    const std::string line = "kavolenz: cannot open the display " + DisplayName() + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Nothing has been loaded or changed yet; the sound device's opening may still be under way on its
    // thread, so the program ends without running destructors.
    std::_Exit(1);
  }
  const std::lock_guard lock(g_held_mutex);
  g_held.push_back({type, context.category ? context.category : "", context.file ? context.file : "", context.line,
                    context.function ? context.function : "", text});
}

}  // namespace

std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv) {
  const QtMessageHandler previous = qInstallMessageHandler(HoldOrExit);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  // The display opened: what Qt said on the way is passed on as it would have been.
  std::vector<HeldMessage> held;
  {
    const std::lock_guard lock(g_held_mutex);
    held.swap(g_held);
  }
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    if (previous != nullptr) {
      previous(message.type, context, message.text);
    } else {
      qt_message_output(message.type, context, message.text);
    }
  }
  return app;
}

}  // namespace kvz
