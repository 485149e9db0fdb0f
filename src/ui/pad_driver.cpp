// Pad commands reach the game the way the keyboard and the mouse do, one at a time on the event thread.
#include "pad_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <chrono>

#include "main_window.h"

namespace kvz {

namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A: Yes or OK; B: No or Cancel, and the box's own escape (the support box has OK only).
void AnswerBox(QWidget* box, bool accept) {
  if (auto* message = qobject_cast<QMessageBox*>(box)) {
    QAbstractButton* button = accept ? message->button(QMessageBox::Yes) : message->button(QMessageBox::No);
    if (button == nullptr) button = accept ? message->button(QMessageBox::Ok) : message->button(QMessageBox::Cancel);
    // A box with OK alone (support, about) closes with B too, as Escape closes it.
    if (button == nullptr && !accept) button = message->escapeButton();
    if (button == nullptr && !accept) button = message->button(QMessageBox::Ok);
    if (button != nullptr) button->click();
    return;
  }
  // The name entry: its text comes from the keyboard; A takes it as it stands.
  if (auto* dialog = qobject_cast<QDialog*>(box)) accept ? dialog->accept() : dialog->reject();
}

void ClickIfEnabled(PanelLabel* label) {
  if (label->isEnabled()) emit label->clicked();
}

}  // namespace

void DeliverPadCommand(MainWindow& window, const PadCommand& command) {
  if (QWidget* box = QApplication::activeModalWidget()) {
    if (command.kind == PadCommand::Kind::kAccept) AnswerBox(box, true);
    if (command.kind == PadCommand::Kind::kCancel) AnswerBox(box, false);
    return;
  }
  // An open menu has the pointer and the keyboard to itself.
  if (QApplication::activePopupWidget() != nullptr) return;
  switch (command.kind) {
    case PadCommand::Kind::kKey: window.GameKey(command.key); break;
    case PadCommand::Kind::kStart:
      if (window.lblStart->isEnabled())
        ClickIfEnabled(window.lblStart);
      else
        ClickIfEnabled(window.lblPause);
      break;
    case PadCommand::Kind::kBack: ClickIfEnabled(window.lblExit); break;
    case PadCommand::Kind::kAccept:
    case PadCommand::Kind::kCancel: break;
  }
}

PadDriver::PadDriver(MainWindow& window, PadSource& source, std::function<std::int64_t()> now_ms)
    : QObject(&window), window_(window), source_(source), now_ms_(now_ms ? std::move(now_ms) : SteadyMs) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { PollNow(); });
  if (source_.wake_fd() >= 0) {
    wake_ = std::make_unique<QSocketNotifier>(source_.wake_fd(), QSocketNotifier::Read);
    connect(wake_.get(), &QSocketNotifier::activated, this, [this] { PollNow(); });
  }
  timer_.start(0);
}

void PadDriver::PollNow() {
  for (const PadCommand& command : source_.Poll(now_ms_())) DeliverPadCommand(window_, command);
  // Polled again only as soon as the source needs: often with a pad in use, rarely with one resting, and
  // with none only once the source's descriptor says one may have come.
  const int delay = source_.PollDelayMs(now_ms_());
  if (delay == PadSource::kUntilWoken) {
    timer_.stop();
    return;
  }
  timer_.setTimerType(delay >= 100 ? Qt::CoarseTimer : Qt::PreciseTimer);
  timer_.start(delay);
}

}  // namespace kvz
