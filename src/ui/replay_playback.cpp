// The playback steps through the script on its own timer: every command up to the next tick runs at once,
// so keys and clicks land between the ticks where the script has them.
#include "replay_playback.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <algorithm>
#include <utility>

namespace kvz {

ReplayPlayback::ReplayPlayback(GameState& state, MainWindow& window, Sound& sound, Music& music,
                               const std::string& program_dir, std::string script, QString name, int interval)
    : window_(window),
      music_(music),
      name_(std::move(name)),
      opening_(replay::ReadOpening(script)),
      state_(state),
      display_(window),
      panel_(window),
      centring_(window),
      host_({.panel = &panel_, .window = &centring_}),
      lifecycle_(state_, host_.PortsWith(display_, sound, music_), *this, program_dir),
      script_(std::move(script)),
      runner_(script_, {state_, lifecycle_, host_}) {
  steps_.setInterval(interval);
  steps_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&steps_, &QTimer::timeout, [this] { Step(); });
  rest_of_step_.setSingleShot(true);
  rest_of_step_.setInterval(0);
  QObject::connect(&rest_of_step_, &QTimer::timeout, [this] { Step(); });
}

void ReplayPlayback::Start() {
  // Every watch starts from a fresh state, as the first one and the replay's check do: what the last
  // playback left (a paused game's saved interval, say) would play a watch again differently.
  state_ = GameState{};
  if (!opening_.loads) lifecycle_.Load();
  steps_.start();
}

void ReplayPlayback::Stop() {
  if (!playing()) return;
  steps_.stop();
  rest_of_step_.stop();
  music_.StopMusic();
}

void ReplayPlayback::Pause() {
  if (!playing()) return;
  paused_ = true;
  steps_.stop();
  music_.Hush();
}

void ReplayPlayback::Resume() {
  if (!paused_) return;
  paused_ = false;
  music_.Again();
  steps_.start();
}

bool ReplayPlayback::Load(std::int32_t& high_point, std::string& high_name) {
  if (!opening_.high_point) return false;
  high_point = *opening_.high_point;
  if (opening_.high_name) high_name = *opening_.high_name;
  return true;
}

void ReplayPlayback::Step() {
  if (!playing()) return;
  ++steps_taken_;
  QElapsedTimer worked;
  worked.start();
  int commands = 0;
  try {
    for (;;) {
      if (commands == kMostCommandsPerStep || worked.hasExpired(kMostStepMs)) {
        rest_of_step_.start();
        return;
      }
      const auto step = runner_.Next();
      most_commands_ = std::max(most_commands_, ++commands);
      if (step == script::ScriptRunner::Step::kTick) {
        ++ticks_;
        return;
      }
      if (step == script::ScriptRunner::Step::kEnd) {
        // The last board stays on screen; only the sound ends with the replay.
        Stop();
        replay_ended_ = true;
        if (on_replay_end_) on_replay_end_();
        return;
      }
    }
  } catch (const script::ScriptFault& fault) {
    Stop();
    fault_ = QStringLiteral("The replay %1 stops at line %2: %3")
                 .arg(name_)
                 .arg(fault.line())
                 .arg(QString::fromUtf8(fault.what()));
    auto* box = new QMessageBox(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), fault_,
                                QMessageBox::Ok, &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
}

void WirePlayback(MainWindow& window, ReplayPlayback& playback) {
  WindowHandlers handlers;
  handlers.exit = [&window] { window.close(); };
  handlers.close_steps = [&playback] { playback.Stop(); };
  window.SetHandlers(std::move(handlers));
}

}  // namespace kvz
