// Enlarging by an integer factor without blur: the client area is rendered at its own size into the
// proxy's cache, and the view draws that cache enlarged with nearest-neighbour pixels (no smooth
// transform). Mouse clicks reach the controls through the proxy at their own coordinates; keys and
// the context menu are taken by the window's filters at the view, as at size 1.
#include "window_scale.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "main_window.h"
#include "settings.h"

namespace kvz {

namespace {

constexpr fit::Size kClient{MainWindow::kClientWidth, MainWindow::kClientHeight};

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

WindowScale::WindowScale(MainWindow& window) : QObject(&window), window_(window), follows_compositor_(OnWayland()) {
  QCoreApplication::instance()->installEventFilter(this);
  // No bounds either way: Qt holds a window inside its bounds even against the compositor's size, and a
  // screen made small by QT_SCALE_FACTOR can give a maximized size below the picture's own.
  if (follows_compositor_) {
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

WindowScale::~WindowScale() {
  QCoreApplication::instance()->removeEventFilter(this);
  // The client area belongs to the window, not to the scene that may be holding it.
  if (view_ != nullptr && view_->isVisible()) {
    full_screen_ = false;
    Show(1, {0, 0});
  }
}

fit::Margins WindowScale::Frame() const {
  const QRect outer = window_.frameGeometry();
  const QRect inner = window_.geometry();
  // Not framed yet (or by no window manager at all): what a frame usually takes.
  if (!window_.isVisible() || outer == inner) return fit::kAssumedFrame;
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

bool WindowScale::Offered(int factor) const {
  const QScreen* on = window_.screen();
  if (on == nullptr) return factor == 1;
  const QSize available = on->availableGeometry().size();
  return factor == 1 || fit::Fits(kClient, factor, Frame(), {available.width(), available.height()});
}

int WindowScale::LargestOffered(int wanted) const {
  int factor = std::max(wanted, 1);
  while (factor > 1 && !Offered(factor)) --factor;
  return factor;
}

void WindowScale::Set(int factor) {
  if (factor < Settings::kMinScale || factor > Settings::kMaxScale) return;
  if (full_screen_) {
    factor_ = factor;
    SetFullScreen(false);
    return;
  }
  if (factor == factor_) return;
  factor_ = factor;
  if (follows_compositor_) {
    AskForChosenSize();
    FollowSize();
    return;
  }
  const QRect before = window_.frameGeometry();
  Show(factor, {0, 0});
  window_.setFixedSize(MainWindow::kClientWidth * factor, MainWindow::kClientHeight * factor);
  KeepInside(before);
}

void WindowScale::AskForChosenSize() {
  // A maximized or full-screen window must keep the compositor's size to the pixel; the chosen size
  // follows when the compositor hands the size back.
  if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  window_.resize(MainWindow::kClientWidth * factor_, MainWindow::kClientHeight * factor_);
}

void WindowScale::FollowSize() {
  const QSize now = window_.size();
  const QSize chosen(MainWindow::kClientWidth * factor_, MainWindow::kClientHeight * factor_);
  if (!full_screen_ && now == chosen) {
    if (backdrop_ != nullptr) backdrop_->hide();
    Show(factor_, {0, 0});
    return;
  }
  const fit::Enlargement shown = fit::CentredIn(kClient, {now.width(), now.height()});
  ShowBackdrop(now);
  Show(shown.factor, {shown.left, shown.top});
}

void WindowScale::OnWindowStateChange() {
  // The compositor may end a full screen of ours itself (its own key for it).
  if (full_screen_ && !(window_.windowState() & Qt::WindowFullScreen)) full_screen_ = false;
  FollowSize();
}

void WindowScale::OnResize() {
  // Out of a maximize or a full screen the compositor hands back a size of its own (the one before, or
  // one reckoned from the frame it saw), and an edge of the title bar's frame drags the window to any size:
  // a window in neither state keeps the chosen size, as it does where the size is fixed. The state has
  // arrived by now: Qt reports a compositor's state before the size that comes with it.
  if (!full_screen_ && window_.size() != QSize(MainWindow::kClientWidth * factor_, MainWindow::kClientHeight * factor_))
    AskForChosenSize();
  FollowSize();
}

void WindowScale::ShowBackdrop(QSize size) {
  if (backdrop_ == nullptr) {
    backdrop_ = new QWidget(&window_);
    QPalette black = backdrop_->palette();
    black.setColor(QPalette::Window, Qt::black);
    backdrop_->setPalette(black);
    backdrop_->setAutoFillBackground(true);
  }
  backdrop_->setGeometry(0, 0, size.width(), size.height());
  backdrop_->show();
  backdrop_->lower();
}

void WindowScale::KeepInside(const QRect& before) {
  // A Wayland client cannot place its window; the compositor keeps it on the screen.
  if (!window_.isVisible() || OnWayland() || window_.screen() == nullptr) return;
  const fit::Margins frame = Frame();
  const fit::Size outer{window_.width() + frame.left + frame.right, window_.height() + frame.top + frame.bottom};
  const QRect area = window_.screen()->availableGeometry();
  const fit::Rect place = fit::PlaceInside({before.left(), before.top(), before.width(), before.height()}, outer,
                                           {area.left(), area.top(), area.width(), area.height()});
  // move() places the frame's top-left corner.
  window_.move(place.left, place.top);
}

void WindowScale::SetFullScreen(bool on) {
  if (on == full_screen_) return;
  if (follows_compositor_) {
    // The compositor sizes the window; the picture follows once it has. Leaving goes back to what the
    // window was before, maximized included.
    full_screen_ = on;
    const Qt::WindowStates states = window_.windowState();
    window_.setWindowState(on ? states | Qt::WindowFullScreen : states & ~Qt::WindowFullScreen);
    FollowSize();
    return;
  }
  if (on) {
    const QScreen* screen = window_.screen();
    if (screen == nullptr) return;
    before_full_screen_ = window_.frameGeometry();
    const QSize whole = screen->geometry().size();
    const fit::Enlargement shown = fit::CentredIn(kClient, {whole.width(), whole.height()});
    full_screen_ = true;
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_.resize(whole);
    ShowBackdrop(whole);
    // Whole pixels on either side, so every enlarged pixel starts on a screen pixel.
    Show(shown.factor, {shown.left, shown.top});
    window_.showFullScreen();
  } else {
    full_screen_ = false;
    backdrop_->hide();
    window_.showNormal();
    Show(factor_, {0, 0});
    window_.setFixedSize(MainWindow::kClientWidth * factor_, MainWindow::kClientHeight * factor_);
    if (!OnWayland() && before_full_screen_.isValid()) {
      window_.move(before_full_screen_.topLeft());
      KeepInside(before_full_screen_);
    }
  }
}

void WindowScale::Show(int factor, QPoint origin) {
  const bool had_focus = window_.picGame->hasFocus();
  QWidget* form = window_.form;
  const bool direct = factor == 1 && origin.isNull() && !full_screen_;
  const bool was_direct = view_ == nullptr || !view_->isVisible();
  if (direct) {
    if (!was_direct) {
      proxy_->setWidget(nullptr);
      form->setParent(&window_);
      form->move(0, 0);
      form->show();
      view_->hide();
    }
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
    if (was_direct) {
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
    view_->setGeometry(origin.x(), origin.y(), MainWindow::kClientWidth * factor, MainWindow::kClientHeight * factor);
    view_->show();
    view_->raise();
  }
  shown_factor_ = factor;
  origin_ = origin;
  if (had_focus) {
    if (!direct) view_->setFocus(Qt::OtherFocusReason);
    window_.picGame->setFocus(Qt::OtherFocusReason);
  }
}

bool WindowScale::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      // Each client pixel owns the whole square it is enlarged to: a position is moved to the top-left
      // corner of its square before Qt picks the control under it, which it would otherwise round to the
      // nearest whole pixel, the next control's at the right or bottom half of a square. Fractions come
      // from the platform's own scale (QT_SCALE_FACTOR), at every size.
      if (watched != window_.windowHandle()) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPointF at = mouse->position();
      const int f = shown_factor_;
      const QPointF exact(origin_.x() + f * fit::ClientPixel(at.x(), origin_.x(), f),
                          origin_.y() + f * fit::ClientPixel(at.y(), origin_.y(), f));
      if (exact == at) return false;
      const QPointF shift = exact - at;
      QMouseEvent moved(mouse->type(), exact, mouse->scenePosition() + shift, mouse->globalPosition() + shift,
                        mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
      moved.setTimestamp(mouse->timestamp());
      QCoreApplication::sendEvent(watched, &moved);
      event->setAccepted(moved.isAccepted());
      return true;
    }
    case QEvent::KeyPress: {
      if (!full_screen_ || !watched->isWidgetType() || !window_.Owns(static_cast<QWidget*>(watched))) return false;
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
      SetFullScreen(false);
      return true;
    }
    case QEvent::Resize:
      if (follows_compositor_ && watched == &window_) OnResize();
      return false;
    case QEvent::WindowStateChange:
      if (follows_compositor_ && watched == &window_) OnWindowStateChange();
      return false;
    default: return false;
  }
}

}  // namespace kvz
