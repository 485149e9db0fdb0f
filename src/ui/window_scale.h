// The Window size option: the whole client area shown 1, 2 or 3 times larger, pixel for pixel.
#pragma once

#include <QObject>

class QGraphicsScene;
class QGraphicsView;
class QGraphicsProxyWidget;

namespace kvz {

class MainWindow;

class WindowScale final : public QObject {
 public:
  explicit WindowScale(MainWindow& window);
  ~WindowScale() override;

  // Takes effect at once, mid-game included; the controls, the game and the focus carry on as they
  // were. At 1 the client area is the window's own child, exactly as without this option.
  void Set(int factor);
  int factor() const { return factor_; }

 private:
  MainWindow& window_;
  int factor_ = 1;
  QGraphicsScene* scene_ = nullptr;
  QGraphicsView* view_ = nullptr;
  QGraphicsProxyWidget* proxy_ = nullptr;
};

}  // namespace kvz
