// Enlarging by an integer factor without blur: the client area is rendered at its own size into the
// proxy's cache, and the view draws that cache enlarged with nearest-neighbour pixels (no smooth
// transform). Mouse clicks reach the controls through the proxy at their own coordinates; keys and
// the context menu are taken by the window's filters at the view, as at size 1.
#include "window_scale.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

#include "main_window.h"

namespace kvz {

WindowScale::WindowScale(MainWindow& window) : QObject(&window), window_(window) {}

WindowScale::~WindowScale() {
  // The client area belongs to the window, not to the scene that may be holding it.
  if (factor_ > 1) Set(1);
}

void WindowScale::Set(int factor) {
  if (factor < 1 || factor == factor_) return;
  const bool had_focus = window_.picGame->hasFocus();
  QWidget* form = window_.form;
  if (factor == 1) {
    proxy_->setWidget(nullptr);
    form->setParent(&window_);
    form->move(0, 0);
    form->show();
    view_->hide();
    window_.setFixedSize(MainWindow::kClientWidth, MainWindow::kClientHeight);
  } else {
    if (view_ == nullptr) {
      scene_ = new QGraphicsScene(this);
      view_ = new QGraphicsView(scene_, &window_);
      view_->setFrameShape(QFrame::NoFrame);
      view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      view_->setRenderHints({});
      view_->setSceneRect(0, 0, MainWindow::kClientWidth, MainWindow::kClientHeight);
      // Only the parts a control repainted are drawn again.
      view_->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    }
    if (factor_ == 1) {
      form->setParent(nullptr);
      if (proxy_ == nullptr) {
        proxy_ = scene_->addWidget(form);
        // Rendered at its own size and enlarged from there: every pixel becomes a square block.
        proxy_->setCacheMode(QGraphicsItem::ItemCoordinateCache,
                             QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));
      } else {
        proxy_->setWidget(form);
      }
    }
    view_->resetTransform();
    view_->scale(factor, factor);
    view_->setGeometry(0, 0, MainWindow::kClientWidth * factor, MainWindow::kClientHeight * factor);
    window_.setFixedSize(MainWindow::kClientWidth * factor, MainWindow::kClientHeight * factor);
    view_->show();
  }
  factor_ = factor;
  if (had_focus) {
    if (factor > 1) view_->setFocus(Qt::OtherFocusReason);
    window_.picGame->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace kvz
