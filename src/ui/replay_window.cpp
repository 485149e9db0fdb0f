// Steering a replay. The keys are the menu items' shortcuts, so the menu shows them beside each item.
#include "replay_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <array>

#include "main_window.h"
#include "menu_request.h"
#include "replay_file.h"
#include "replay_playback.h"
#include "settings.h"
#include "window_scale.h"

namespace kvz {

namespace {

// The paces + and − step through; 0 stands for as fast as the window repaints.
constexpr std::array<double, 8> kPaces = {0.25, 0.5, 1, 2, 4, 8, 16, 0};

// The pace the title shows: 0 whenever the options ask for the fastest, whatever speed they still
// hold, and otherwise the speed itself.
double PaceOf(const replay::ReplayOptions& options) { return options.fastest ? 0 : options.speed; }

// The rank of `options` on the ladder: that of the nearest pace not below it.
int Rank(const replay::ReplayOptions& options) {
  // Fastest is the last rung, the 0 entry, at index 7.
  if (options.fastest) return static_cast<int>(kPaces.size()) - 1;
  int rank = 0;
  while (rank < 6 && kPaces[static_cast<std::size_t>(rank)] < options.speed) ++rank;
  return rank;
}

// At the 0 rung only `fastest` changes and the old speed is kept. Rank ignores that speed while
// `fastest` is set.
replay::ReplayOptions AtRank(replay::ReplayOptions options, int rank) {
  const double pace = kPaces[static_cast<std::size_t>(rank)];
  options.fastest = pace == 0;
  if (pace != 0) options.speed = pace;
  return options;
}

}  // namespace

QString ReplayTitle(const std::string& script, const QString& name) {
  const replay::ReplayHeading heading = replay::ReadHeading(script);
  // The file's name stands in when either the recording time or the final score is missing.
  if (heading.recorded.empty() || !heading.final_score) return QStringLiteral("KavolenZ replay — %1").arg(name);
  return QStringLiteral("KavolenZ replay — %1, %2")
      .arg(QString::fromStdString(heading.recorded))
      .arg(*heading.final_score);
}

// Parented to the window, so it is deleted along with it. No playback exists until Start, so every
// use of playback_ here checks it for null first.
ReplayWindow::ReplayWindow(GameState& state, MainWindow& window, WindowScale& scale, Sound& sound, Music& music,
                           std::string program_dir, std::string script, QString name, replay::ReplayOptions options)
    : QObject(&window),
      state_(state),
      window_(window),
      scale_(scale),
      sound_(sound),
      music_(music),
      program_dir_(std::move(program_dir)),
      script_(std::move(script)),
      name_(std::move(name)),
      options_(options),
      title_(ReplayTitle(script_, name_)) {
  // None of the replayed game's buttons is the viewer's to press: all shown greyed, during and after.
  for (PanelLabel* label : {window_.lblStart, window_.lblPause, window_.lblExit}) label->SetGreyed(true);

  menu_ = new QMenu(&window_);
  // Its check mark is not kept in step with each toggle; the menu's aboutToShow sets it from the
  // playback.
  pause_ = Item(QStringLiteral("&Pause"), {QKeySequence(Qt::Key_Space)}, &ReplayWindow::TogglePause);
  pause_->setCheckable(true);
  Item(QStringLiteral("&Faster"), {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, &ReplayWindow::Faster);
  Item(QStringLiteral("&Slower"), {QKeySequence(Qt::Key_Minus)}, &ReplayWindow::Slower);
  Item(QStringLiteral("&Watch again"), {QKeySequence(Qt::Key_Home)}, &ReplayWindow::Start);
  QMenu* sizes = menu_->addMenu(QStringLiteral("Window si&ze"));
  auto* group = new QActionGroup(this);
  // One checkable item per scale factor, stored in sizes_ at factor − kMinScale. The action group
  // lets only one of them be checked.
  for (int factor = Settings::kMinScale; factor <= Settings::kMaxScale; ++factor) {
    QAction* item = sizes->addAction(QStringLiteral("×&%1").arg(factor));
    item->setCheckable(true);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, factor] { scale_.Set(factor); });
    sizes_[factor - Settings::kMinScale] = item;
  }
  sizes->addSeparator();
  full_screen_ = sizes->addAction(QStringLiteral("&Full screen"));
  full_screen_->setCheckable(true);
  full_screen_->setShortcut(QKeySequence(Qt::Key_F11));
  // Added to the window as well, so F11 works while the menu is closed.
  window_.addAction(full_screen_);
  connect(full_screen_, &QAction::triggered, this, [this] { scale_.SetFullScreen(!scale_.full_screen()); });
  // Opened from the keyboard, the submenu starts on the size in force, as the game's does.
  connect(sizes, &QMenu::aboutToShow, this, [this, sizes] {
    sizes->setActiveAction(scale_.full_screen() ? full_screen_ : sizes_[scale_.factor() - Settings::kMinScale]);
  });
  menu_->addSeparator();
  Item(QStringLiteral("&Close"),
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)},
       &ReplayWindow::CloseOrLeaveFullScreen);
  // Each time the menu opens it reads the current state again. A size is enabled if it is the
  // current one or the scale offers it. The menu's font grows with the window's shown factor.
  connect(menu_, &QMenu::aboutToShow, this, [this] {
    pause_->setChecked(playback_ != nullptr && playback_->paused());
    for (int factor = Settings::kMinScale; factor <= Settings::kMaxScale; ++factor) {
      QAction* item = sizes_[factor - Settings::kMinScale];
      item->setChecked(factor == scale_.factor() && !scale_.full_screen());
      item->setEnabled(factor == scale_.factor() || scale_.Offered(factor));
    }
    full_screen_->setChecked(scale_.full_screen());
    QFont font = QApplication::font(menu_);
    font.setPointSizeF(font.pointSizeF() * scale_.shown_factor());
    menu_->setFont(font);
  });

  // Only close_steps is set here: closing the window stops a running playback.
  WindowHandlers handlers;
  handlers.close_steps = [this] {
    if (playback_) playback_->Stop();
  };
  window_.SetHandlers(std::move(handlers));
  // Installed on the whole application, so a menu request from any widget reaches eventFilter. The
  // destructor removes it.
  qApp->installEventFilter(this);
  // No playback exists yet, so the title shows only its name and pace.
  ShowTitle();
}

ReplayWindow::~ReplayWindow() { qApp->removeEventFilter(this); }

QMessageBox* ReplayWindow::end_notice() const { return end_notice_.data(); }

QAction* ReplayWindow::Item(const QString& text, const QList<QKeySequence>& keys, void (ReplayWindow::*act)()) {
  QAction* item = menu_->addAction(text);
  item->setShortcuts(keys);
  // On the window too, so the keys work with the menu closed.
  window_.addAction(item);
  connect(item, &QAction::triggered, this, [this, act] { (this->*act)(); });
  return item;
}

void ReplayWindow::Start() {
  // The notice deletes itself on close, so end_notice_ becomes null and the next end shows a fresh
  // notice.
  if (end_notice_) end_notice_->close();
  // A fresh playback: its own lifecycle and script, on the program's one game state and the same window.
  playback_.reset();
  playback_ = std::make_unique<ReplayPlayback>(state_, window_, sound_, music_, program_dir_, script_, name_,
                                               replay::PlaybackInterval(options_));
  playback_->OnReplayEnd([this] { ShowReplayEnd(); });
  // The playback resets the game state, so a second watch plays exactly like the first.
  playback_->Start();
  ShowTitle();
}

void ReplayWindow::TogglePause() {
  if (!playback_) return;
  if (playback_->paused())
    playback_->Resume();
  else
    playback_->Pause();
  ShowTitle();
}

void ReplayWindow::Faster() {
  // From a pace between two steps (--speed 3), the step above it.
  const int rank = Rank(options_);
  // A speed off the ladder counts as "between". Speed 3 gives rank 4, between is true, so Faster
  // goes to 4. Speed 2 gives rank 3, not between, so Faster goes to rank 4. Fastest stays at 7.
  const bool between = !options_.fastest && kPaces[static_cast<std::size_t>(rank)] != options_.speed;
  SetPace(AtRank(options_, std::min(between ? rank : rank + 1, 7)));
}

// Speed 3 ranks 4 and goes down to 2; 0.25 stays at 0.25.
void ReplayWindow::Slower() { SetPace(AtRank(options_, std::max(Rank(options_) - 1, 0))); }

void ReplayWindow::SetPace(const replay::ReplayOptions& options) {
  options_ = options;
  // options_ keeps the pace as well, so Watch again starts at it.
  if (playback_) playback_->SetInterval(replay::PlaybackInterval(options_));
  ShowTitle();
}

void ReplayWindow::CloseOrLeaveFullScreen() {
  // Esc in the full screen leaves it first, as in the game.
  if (scale_.full_screen()) {
    scale_.SetFullScreen(false);
    return;
  }
  window_.close();
}

void ReplayWindow::ShowReplayEnd() {
  ShowTitle();
  // Only one end notice is shown at a time.
  if (end_notice_) return;
  auto* notice = new QMessageBox(QMessageBox::Information, title_ + QStringLiteral(" — ended"),
                                 QStringLiteral("The replay has ended.\n\nHome watches it again; Esc closes it."),
                                 QMessageBox::NoButton, &window_);
  QPushButton* again = notice->addButton(QStringLiteral("&Watch again"), QMessageBox::AcceptRole);
  notice->addButton(QStringLiteral("&Close"), QMessageBox::RejectRole);
  notice->setAttribute(Qt::WA_DeleteOnClose);
  // NonModal, so the window and its menu stay usable while the notice is open.
  notice->setWindowModality(Qt::NonModal);
  QFont font = notice->font();
  font.setPointSizeF(font.pointSizeF() * scale_.shown_factor());
  notice->setFont(font);
  connect(notice, &QMessageBox::buttonClicked, this, [this, again](QAbstractButton* button) {
    // Queued, because Start closes this very notice. The restart therefore runs after the click
    // has been handled.
    if (button == again)
      QMetaObject::invokeMethod(
          this, [this] { Start(); }, Qt::QueuedConnection);
    else
      window_.close();
  });
  end_notice_ = notice;
  notice->show();
}

void ReplayWindow::ShowTitle() {
  QString title = title_;
  if (playback_ && playback_->replay_ended())
    title += QStringLiteral(" — ended");
  else if (playback_ && playback_->paused())
    title += QStringLiteral(" — paused");
  // For example, pace 0.5 adds " (×0.5)", pace 1 adds nothing, and pace 0 adds " (fastest)".
  const double pace = PaceOf(options_);
  if (pace == 0)
    title += QStringLiteral(" (fastest)");
  else if (pace != 1)
    title += QStringLiteral(" (×%1)").arg(pace);
  window_.setWindowTitle(title);
}

void ReplayWindow::OpenMenu(QPoint global) { menu_->popup(global); }

bool ReplayWindow::eventFilter(QObject* watched, QEvent* event) {
  const std::optional<QPoint> at = MenuRequested(window_, watched, event);
  // Events that are not menu requests go on to their targets unchanged; a request is consumed.
  if (!at) return false;
  OpenMenu(*at);
  return true;
}

}  // namespace kvz
