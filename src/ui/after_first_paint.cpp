// Watching for a window's first paint.
#include "after_first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace kvz {

namespace {

class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      watched->removeEventFilter(this);
      // Queued, so it runs once this paint has been drawn and handed to the screen.
      QMetaObject::invokeMethod(
          this,
          [this] {
            then_();
            deleteLater();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::function<void()> then_;
  bool seen_ = false;
};

}  // namespace

void AfterFirstPaint(QWidget& window, std::function<void()> then) { new FirstPaintWatch(window, std::move(then)); }

}  // namespace kvz
