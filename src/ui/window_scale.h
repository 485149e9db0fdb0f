// The Window size option: the whole client area shown 1, 2 or 3 times larger, pixel for pixel, each size
// offered only where it fits the screen; and the full screen, the largest whole enlargement centred on black.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include "window_fit.h"

class QGraphicsScene;
class QGraphicsView;
class QGraphicsProxyWidget;
class QWidget;

namespace kvz {

class MainWindow;

class WindowScale final : public QObject {
 public:
  explicit WindowScale(MainWindow& window);
  ~WindowScale() override;

  // Takes effect at once, mid-game included; the controls, the game and the focus carry on as they
  // were. At 1 the client area is the window's own child, exactly as without this option. A shown window
  // is then moved wholly inside its screen's available area, centred where it was if it can be. In full
  // screen, leaves it for this size.
  void Set(int factor);
  int factor() const { return factor_; }

  // Whether the framed window at `factor` fits the available area of the screen it is on now.
  bool Offered(int factor) const;
  // The largest size up to `wanted` that is offered.
  int LargestOffered(int wanted) const;

  // The picture enlarged by the largest whole factor the screen holds, centred on black.
  void SetFullScreen(bool on);
  bool full_screen() const { return full_screen_; }
  // The enlargement on the screen now and where the client area's top-left corner stands in the window.
  int shown_factor() const { return shown_factor_; }
  QPoint origin() const { return origin_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the client area `factor` times larger at `origin` of the window.
  void Show(int factor, QPoint origin);
  fit::Margins Frame() const;
  void KeepInside(const QRect& before);

  MainWindow& window_;
  int factor_ = 1;
  bool full_screen_ = false;
  int shown_factor_ = 1;
  QPoint origin_;
  QRect before_full_screen_;
  QGraphicsScene* scene_ = nullptr;
  QGraphicsView* view_ = nullptr;
  QGraphicsProxyWidget* proxy_ = nullptr;
  QWidget* backdrop_ = nullptr;
};

}  // namespace kvz
