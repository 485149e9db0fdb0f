// Builds formMain control by control, in the panel's stacking order, and routes its events.
#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "after_first_paint.h"
#include "key_codes.h"
#include "key_map.h"
#include "window_fit.h"

namespace kvz {

namespace {

constexpr QColor kWhite(0xFF, 0xFF, 0xFF);
constexpr QColor kBlack(0x00, 0x00, 0x00);
constexpr QColor kLightGrey(0xC0, 0xC0, 0xC0);

// Our pictures are all PNG, which Qt reads itself. Named, and with the guessing turned off, the format
// spares the start-up Qt's loading of every image plugin (GIF, ICO, JPEG and the JPEG library) to ask
// each whether it reads the file, which naming the format alone does not.
QImage ReadPng(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QImage Picture(const char* path) {
  return ReadPng(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pictures are read here as PNG: QIcon::addFile would have the image plugins guess their format
// when the icon is set, which hands every size to the desktop anyway.
QIcon GameIcon() {
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(ReadPng(QStringLiteral(":/kvz/icon-32.png"))));
  for (int size : {48, 64, 128, 256}) {
    icon.addPixmap(QPixmap::fromImage(ReadPng(QStringLiteral(":/kvz/icons/kavolenz-%1.png").arg(size))));
  }
  return icon;
}

LabelLook Button(QColor colour) { return {colour, ArialPx(21, true, true), Qt::AlignHCenter, true, false, false}; }

LabelLook Heading(int pixels, QColor colour) {
  return {colour, ArialPx(pixels, true, false), Qt::AlignLeft, false, false, true};
}

LabelLook Number() { return {kBlack, ArialPx(15, true, true), Qt::AlignRight, true, true, false}; }

LabelLook GaugeName() { return {kWhite, ArialPx(11, true, false), Qt::AlignHCenter, true, false, false}; }

}  // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("KavolenZ"));
  // Decoding the icon's five sizes (the largest 256 x 256) costs more than the rest of the pictures
  // together, and a desktop shows a window's own icon only once it is there: it follows the first paint.
  AfterFirstPaint(*this, [this] { setWindowIcon(GameIcon()); });
  setFixedSize(kClientWidth, kClientHeight);

  picImage = Picture(":/kvz/tiles.png").convertToFormat(QImage::Format_RGB32);

  form = new QWidget(this);
  form->setGeometry(0, 0, kClientWidth, kClientHeight);
  // picGame is 512 high in a 511-high client area: its bottom row is never seen.
  picGame = new PictureSurface(form, {0, 0}, {512, 512}, 0, kWhite);
  picGame->setFocusPolicy(Qt::StrongFocus);
  picData = new PictureSurface(form, {512, 0}, {150, 507}, 2, kLightGrey);
  BuildPanel();

  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::BuildPanel() {
  QWidget* panel = picData->canvas();
  lblStart = new PanelLabel(panel, {6, 70, 138, 27}, QStringLiteral("S T A R T"), Button({0x00, 0x00, 0xFF}));
  lblPause = new PanelLabel(panel, {6, 100, 138, 27}, QStringLiteral("P A U S E"), Button({0x00, 0xFF, 0xFF}));
  lblPause->setEnabled(false);
  lblVS = new PanelLabel(panel, {6, 130, 138, 27}, QStringLiteral("V.S."), Button({0xFF, 0xFF, 0x00}));
  lblVS->setEnabled(false);
  lblExit = new PanelLabel(panel, {6, 160, 138, 27}, QStringLiteral("E X I T"), Button({0xFF, 0x00, 0x00}));
  lblPointIndex = new PanelLabel(panel, {6, 194, 84, 18}, QStringLiteral("Your Score:"), Heading(15, kBlack));
  lblPoints = new PanelLabel(panel, {32, 216, 111, 21}, QStringLiteral("0 "), Number());
  lblHighIndex = new PanelLabel(panel, {6, 244, 124, 18}, QString(), Heading(15, kBlack));
  lblHighPoint = new PanelLabel(panel, {32, 266, 111, 21}, QString(), Number());
  lblNext = new PanelLabel(panel, {6, 294, 89, 18}, QStringLiteral("Next Blocks:"), Heading(15, kBlack));
  picNext = new PictureSurface(panel, {48, 314}, {64, 64}, 2, kLightGrey);
  shpIcon = new FilledShape(panel, {4, 398, 36, 36}, kLightGrey);
  static constexpr const char* kArrows[4] = {":/kvz/arrow-down.png", ":/kvz/arrow-left.png", ":/kvz/arrow-up.png",
                                             ":/kvz/arrow-right.png"};
  for (int g = 0; g < 4; ++g) {
    imgG[static_cast<std::size_t>(g)] = new FramedImage(panel, {4, 398, 36, 36}, Picture(kArrows[g]));
    imgG[static_cast<std::size_t>(g)]->setVisible(g == 0);
  }
  lblG = new PanelLabel(panel, {42, 398, 105, 17}, QStringLiteral("Gravity Gauge"), GaugeName());
  shpG = new FilledShape(panel, {44, 399, 1, 15}, {0x00, 0x00, 0xFF});
  lblD = new PanelLabel(panel, {42, 416, 105, 17}, QStringLiteral("Danger Gauge"), GaugeName());
  shpD = new FilledShape(panel, {44, 418, 1, 15}, {0xFF, 0x00, 0x00});
  imgLogo = new FramedImage(panel, {4, 454, 36, 36}, Picture(":/kvz/logo.png"));
  lblTitle[1] = new PanelLabel(panel, {42, 454, 84, 24}, QStringLiteral("KavolenZ"), Heading(21, kWhite));
  lblTitle[0] = new PanelLabel(panel, {44, 456, 84, 24}, QStringLiteral("KavolenZ"), Heading(21, kBlack));
  lblVersion =
      new PanelLabel(panel, {62, 476, 81, 15}, QStringLiteral("Version " KVZ_VERSION " "), Heading(12, kWhite));
  lblCopy = new PanelLabel(panel, {20, 492, 131, 15}, QStringLiteral("(C) KavolenZ team"), Heading(12, kWhite));

  // Front to back; raising from the back leaves the first in front.
  QWidget* const front_to_back[] = {picNext,   lblVS,         lblPause, lblExit,     lblStart,     lblTitle[1],
                                    lblCopy,   lblVersion,    imgLogo,  lblTitle[0], lblNext,      lblG,
                                    imgG[3],   imgG[2],       imgG[1],  imgG[0],     lblHighPoint, lblHighIndex,
                                    lblPoints, lblPointIndex, shpG,     shpIcon,     lblD,         shpD};
  for (auto it = std::rbegin(front_to_back); it != std::rend(front_to_back); ++it) (*it)->raise();

  connect(lblStart, &PanelLabel::clicked, this, [this] {
    if (handlers_.start) handlers_.start();
  });
  connect(lblPause, &PanelLabel::clicked, this, [this] {
    if (handlers_.pause) handlers_.pause();
  });
  connect(lblExit, &PanelLabel::clicked, this, [this] {
    if (handlers_.exit) handlers_.exit();
  });
  connect(lblCopy, &PanelLabel::clicked, this, [this] {
    if (handlers_.copy) handlers_.copy();
  });
}

void MainWindow::SetHandlers(WindowHandlers handlers) { handlers_ = std::move(handlers); }

void MainWindow::GameKey(std::int16_t code) {
  if (handlers_.key) handlers_.key(code);
}

bool MainWindow::Owns(const QWidget* widget) const {
  return widget != nullptr && (widget->window() == this || widget == form || form->isAncestorOf(widget));
}

void MainWindow::RunCloseStepsOnce() {
  if (close_steps_done_) return;
  close_steps_done_ = true;
  if (handlers_.close_steps) handlers_.close_steps();
}

void MainWindow::CloseFromOutside(std::function<void()> leave_loop) {
  if (open_box_ != nullptr) {
    leave_loop_after_box_ = std::move(leave_loop);
    if (enter_if_closed_from_outside_)
      open_box_->accept();
    else
      open_box_->reject();
    return;
  }
  RunCloseStepsOnce();
  if (leave_loop) leave_loop();
}

int MainWindow::RunModal(QDialog& box, bool enter_if_closed_from_outside) {
  QDialog* const outer_box = open_box_;
  const bool outer_enter = enter_if_closed_from_outside_;
  open_box_ = &box;
  enter_if_closed_from_outside_ = enter_if_closed_from_outside;
  const int result = box.exec();
  open_box_ = outer_box;
  enter_if_closed_from_outside_ = outer_enter;
  if (leave_loop_after_box_ && open_box_ == nullptr) {
    // Queued, so it runs after the step that opened the box has returned to the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
          auto leave_loop = std::move(leave_loop_after_box_);
          leave_loop_after_box_ = nullptr;
          RunCloseStepsOnce();
          if (leave_loop) leave_loop();
        },
        Qt::QueuedConnection);
  }
  return result;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Key preview: every key-down aimed at this window or one of its controls is seen here first.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  if (!Owns(static_cast<QWidget*>(watched))) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const std::int16_t code = GameKeyCode(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
  if (code == keys::kNone) return false;
  if (handlers_.key) handlers_.key(code);
  return true;
}

void MainWindow::CentreOnScreen() {
  // A Wayland client cannot place its window: there the compositor does it.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  const QScreen* on = screen();
  if (on == nullptr) return;
  centre_when_framed_ = !isVisible();
  const QRect area = on->geometry();
  const QSize outer = frameGeometry().size();
  // Not an integer division: the half pixel rounds.
  int left = area.left() + static_cast<int>(std::lround((area.width() - outer.width()) / 2.0));
  int top = area.top() + static_cast<int>(std::lround((area.height() - outer.height()) / 2.0));
  // Inside the available area (no panel covers it), and when the window is larger than that, its top
  // left corner first: the title bar and the close box stay on the screen.
  const QRect available = on->availableGeometry();
  left = std::max(std::min(left, available.right() + 1 - outer.width()), available.left());
  top = std::max(std::min(top, available.bottom() + 1 - outer.height()), available.top());
  if (beside_.isValid()) {
    const fit::Rect place =
        fit::Beside({beside_.left(), beside_.top(), beside_.width(), beside_.height()}, {outer.width(), outer.height()},
                    {available.left(), available.top(), available.width(), available.height()});
    left = place.left;
    top = place.top;
  }
  // move() places the frame's top-left corner: frameGeometry() and pos() agree for a top-level window.
  move(left, top);
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (centre_when_framed_ && isVisible() && frameGeometry().size() != size()) CentreOnScreen();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close is never refused.
  RunCloseStepsOnce();
  event->accept();
}

}  // namespace kvz
