// The Window size option: the whole client area shown 1, 2 or 3 times larger, pixel for pixel, each size
// offered only where it fits the screen; and the full screen, the largest whole enlargement centred on black.
// On Wayland the window takes the size the compositor imposes (maximized, full screen by the compositor's
// own key) and shows the picture there as the full screen does; in any other state it keeps the chosen size.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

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
  // Black over the whole `size` of the window, behind the enlarged picture.
  void ShowBackdrop(QSize size);
  fit::Margins Frame() const;
  void KeepInside(const QRect& before);
  // Wayland: the window at the chosen size when the compositor leaves its size to us, and the picture laid
  // out for the size the window has now.
  void AskForChosenSize();
  void FollowSize();
  void OnWindowStateChange();
  void OnResize();

  MainWindow& window_;
  // Under Wayland a maximize is the compositor's to decide (Qt's own title bar offers it whatever the
  // window's flags say), and the window must then take the compositor's size exactly: a fixed size there
  // ends the connection with a protocol error. So there the window never fixes its size.
  const bool follows_compositor_;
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
