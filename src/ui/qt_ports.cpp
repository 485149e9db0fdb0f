// Drawing, panel, timer, window and boxes on Qt. Tiles are copied scanline by scanline: a copy replaces
// the pixels, with no blending and no scaling, and a full-field redraw stays far below a frame.
#include "qt_ports.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "high_name.h"
#include "support_site.h"
#include "tiles.h"

namespace kvz {

namespace {

constexpr int kTile = 32;
// The room a title bar takes for its icon and buttons.
constexpr int kTitleBarButtons = 140;

// Copies the 32 x 32 tile at sheet cell (sheet_column, sheet_row) to pixel (x, y) of `target`, clipped.
void CopyTile(const QImage& sheet, int sheet_column, int sheet_row, QImage& target, int x, int y) {
  if (sheet.isNull()) return;
  const int sx = kTile * sheet_column;
  const int sy = kTile * sheet_row;
  const int left = std::max(0, -x);
  const int right = std::min(kTile, target.width() - x);
  const int top = std::max(0, -y);
  const int bottom = std::min(kTile, target.height() - y);
  if (left >= right || top >= bottom) return;
  const auto bytes = static_cast<std::size_t>(right - left) * 4;
  for (int line = top; line < bottom; ++line) {
    const auto* from = reinterpret_cast<const QRgb*>(sheet.constScanLine(sy + line)) + sx + left;
    auto* to = reinterpret_cast<QRgb*>(target.scanLine(y + line)) + x + left;
    std::memcpy(to, from, bytes);
  }
}

void CopyNamedTile(const QImage& sheet, std::string_view name, QImage& target, int x, int y) {
  const auto cell = TileSheetCell(name);
  CopyTile(sheet, cell.column, cell.row, target, x, y);
}

// The title figure: the floor cells (column, row) that show through the brick, in drawing order.
constexpr std::int16_t kTitleFloor[34][2] = {
    {14, 1},  {2, 2},  {3, 2},  {4, 2},   {13, 2}, {1, 3},   {5, 3},   {12, 3},  {1, 4},   {5, 4},  {11, 4}, {6, 5},
    {10, 5},  {6, 6},  {9, 6},  {7, 7},   {8, 7},  {7, 8},   {6, 9},   {8, 9},   {5, 10},  {8, 10}, {4, 11}, {9, 11},
    {14, 11}, {3, 12}, {9, 12}, {14, 12}, {2, 13}, {10, 13}, {11, 13}, {12, 13}, {13, 13}, {1, 14}};

// Prints `text` with its top-left at the pen and moves the pen just right of it.
void Print(QPainter& painter, QPoint& pen, const QString& text) {
  const QFontMetrics metrics(painter.font());
  painter.drawText(QPoint(pen.x(), pen.y() + metrics.ascent()), text);
  pen.rx() += metrics.horizontalAdvance(text);
}

void PrintLogo(QPainter& painter, QColor colour, int o) {
  // The panel's face is Arial; the sizes are those of 36, 20 and 48 points on a 96-dpi screen.
  painter.setPen(colour);
  QPoint pen(o, o);
  painter.setFont(ArialPx(48, true, true));
  Print(painter, pen, QStringLiteral("K"));
  pen = {pen.x() - 1, 12 + o};
  painter.setFont(ArialPx(27, true, true));
  Print(painter, pen, QStringLiteral("a"));
  pen = {pen.x() - 3, o};
  painter.setFont(ArialPx(48, true, true));
  Print(painter, pen, QStringLiteral("v"));
  pen.ry() = 12 + o;
  painter.setFont(ArialPx(27, true, true));
  Print(painter, pen, QStringLiteral("olen"));
  painter.setFont(ArialPx(64, true, true));
  pen = {pen.x() - 13, o - 4};
  Print(painter, pen, QStringLiteral("Z"));
}

}  // namespace

void QtDisplay::DrawTile(std::string_view name, std::int16_t column, std::int16_t row) {
  CopyNamedTile(window_.picImage, name, window_.picGame->picture(), kTile * column, kTile * row);
  drawn_ |= QRect(kTile * column, kTile * row, kTile, kTile);
}

void QtDisplay::RefreshAfterClear() {
  window_.picGame->canvas()->repaint();
  drawn_ = QRect();
}

void QtDisplay::RefreshAfterRedraw(int) {
  // A redraw that changed nothing still refreshes, as every redraw does.
  if (drawn_.isEmpty())
    window_.picGame->canvas()->repaint();
  else
    window_.picGame->canvas()->repaint(drawn_);
  drawn_ = QRect();
}

void QtDisplay::DrawNextPair(const Pair& next, std::int16_t gravity) {
  QImage& picture = window_.picNext->picture();
  for (const auto& [x, y] : kPreviewBackground) CopyNamedTile(window_.picImage, kPreviewBackgroundTile, picture, x, y);
  for (const PreviewTile& tile : PreviewLayout(next, gravity))
    CopyNamedTile(window_.picImage, tile.name, picture, tile.x, tile.y);
  window_.picNext->canvas()->repaint();
}

void QtDisplay::DrawTitle() {
  for (std::int16_t row = 0; row < 16; ++row)
    for (std::int16_t column = 0; column < 16; ++column) DrawTile("BG_0", column, row);
  for (const auto& cell : kTitleFloor) DrawTile("BG_1", cell[0], cell[1]);
  window_.picGame->canvas()->repaint();
  drawn_ = QRect();

  QImage& panel = window_.picData->picture();
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 5; ++column) CopyTile(window_.picImage, 2, 3, panel, kTile * column, kTile * row);
  {
    QPainter painter(&panel);
    PrintLogo(painter, QColor(0xFF, 0xFF, 0xFF), 0);
    PrintLogo(painter, QColor(0x00, 0x00, 0x00), 2);
    // Each line runs from its start by (W - 4, 0) and stops short of its end point.
    const int w = panel.width();
    painter.fillRect(QRect(2, 60, w - 4, 1), QColor(0x00, 0x00, 0x00));
    painter.fillRect(QRect(2, 61, w - 4, 1), QColor(0xC0, 0xC0, 0xC0));
  }
  window_.picData->canvas()->repaint();
}

void QtDisplay::DrawGameOverText() {
  {
    QPainter painter(&window_.picGame->picture());
    painter.setFont(ArialPx(96, true, true));
    painter.setPen(QColor(0xFF, 0x00, 0x00));
    QPoint pen(8, 182);
    Print(painter, pen, QStringLiteral("GameOver"));
  }
  // Text reaches the screen when the event loop next runs, as the name entry's box lets it.
  window_.picGame->canvas()->update();
}

void QtPanel::SetCaption(Caption control, std::string_view text) {
  const QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  switch (control) {
    case Caption::lblPoints: window_.lblPoints->SetCaption(caption); break;
    case Caption::lblHighIndex: window_.lblHighIndex->SetCaption(caption); break;
    case Caption::lblHighPoint: window_.lblHighPoint->SetCaption(caption); break;
  }
}

void QtPanel::SetBarWidth(Bar control, double pixels) {
  (control == Bar::shpG ? window_.shpG : window_.shpD)->SetBarWidth(pixels);
}

void QtPanel::SetArrowVisible(std::int16_t gravity, bool visible) {
  if (gravity < 0 || gravity > 3) return;
  window_.imgG[static_cast<std::size_t>(gravity)]->setVisible(visible);
}

void QtPanel::SetEnabled(Button control, bool enabled) {
  switch (control) {
    case Button::lblStart: window_.lblStart->setEnabled(enabled); break;
    case Button::lblPause: window_.lblPause->setEnabled(enabled); break;
    case Button::lblExit: window_.lblExit->setEnabled(enabled); break;
  }
}

QtTimer::QtTimer() {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (tick_) tick_();
  });
}

void QtTimer::SetInterval(std::int32_t milliseconds) {
  interval_ = milliseconds;
  if (milliseconds <= 0) {
    timer_.stop();
    return;
  }
  // start() restarts the wait, so the next tick is one full interval away.
  timer_.start(milliseconds);
}

QtWindow::QtWindow(MainWindow& window, std::function<void()> leave_loop)
    : window_(window), leave_loop_(std::move(leave_loop)) {
  if (!leave_loop_) leave_loop_ = [] { QCoreApplication::exit(0); };
}

void QtWindow::CenterOnScreen() { window_.CentreOnScreen(); }

void QtWindow::FocusGame() { window_.picGame->setFocus(Qt::OtherFocusReason); }

void QtWindow::Quit() {
  window_.SkipCloseSteps();
  leave_loop_();
}

bool QtBoxes::AskSure() {
  QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), QStringLiteral("Sure?"),
                  QMessageBox::Yes | QMessageBox::No, &window_);
  return window_.RunModal(box, false) == QMessageBox::Yes;
}

std::string QtBoxes::AskName(std::string_view default_text) {
  QInputDialog dialog(&window_);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(QStringLiteral("Oh! You Hit Highest Score!!"));
  dialog.setLabelText(QStringLiteral("Input Your Name!!"));
  dialog.setTextValue(QString::fromUtf8(default_text.data(), static_cast<qsizetype>(default_text.size())));
  // Only three characters are kept: the field takes no more, so the player sees the limit while typing. It
  // is made wide enough for the window manager to show the whole title beside its buttons (the box's own
  // layout sizes the box to its contents).
  if (auto* field = dialog.findChild<QLineEdit*>()) {
    field->setMaxLength(kHighNameLength);
    const QFontMetrics title_metrics(QApplication::font());
    field->setMinimumWidth(title_metrics.horizontalAdvance(dialog.windowTitle()) * 3 / 2 + kTitleBarButtons);
  }
  // A cancelled box answers empty. A close from outside while it is open answers it as Enter would.
  if (window_.RunModal(dialog, true) != QDialog::Accepted) return {};
  return dialog.textValue().toStdString();
}

void QtBoxes::ShowSupport() {
  const QString text = QStringLiteral("E-Mail: ") + QString::fromLatin1(kSupportMail) + QStringLiteral("\r\n") +
                       QString::fromLatin1(kSupportWeb);
  QMessageBox box(QMessageBox::Information, QStringLiteral("Support Site"), text, QMessageBox::Ok, &window_);
  window_.RunModal(box, false);
}

}  // namespace kvz
