// The controls' painting: no styles, no smoothing, so every pixel is where the layout puts it.
#include "widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace kvz {

namespace {

// The classic sunken edge: dark on the top and left, light on the bottom and right, two pixels deep.
void PaintSunkenBorder(QPainter& painter, QRect outer, int border) {
  if (border <= 0) return;
  const QColor shadow(0x80, 0x80, 0x80), highlight(0xFF, 0xFF, 0xFF);
  const QColor dark(0x00, 0x00, 0x00), light(0xC0, 0xC0, 0xC0);
  const QColor ring[2][2] = {{shadow, highlight}, {dark, light}};
  for (int i = 0; i < border && i < 2; ++i) {
    const QRect r = outer.adjusted(i, i, -i, -i);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), ring[i][0]);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), ring[i][0]);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ring[i][1]);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 1), ring[i][1]);
  }
}

void PaintFrame(QPainter& painter, QRect outer) {
  const QColor black(0, 0, 0);
  painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), 1), black);
  painter.fillRect(QRect(outer.left(), outer.bottom(), outer.width(), 1), black);
  painter.fillRect(QRect(outer.left(), outer.top(), 1, outer.height()), black);
  painter.fillRect(QRect(outer.right(), outer.top(), 1, outer.height()), black);
}

}  // namespace

QFont ArialPx(int pixels, bool bold, bool italic) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

Canvas::Canvas(QWidget* parent, QSize size, QColor background) : QWidget(parent), picture_(size, QImage::Format_RGB32) {
  picture_.fill(background);
  resize(size);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // No smooth transform: at a scale factor above 1 the tiles stay crisp squares of pixels.
  painter.drawImage(event->rect(), picture_, event->rect());
}

PictureSurface::PictureSurface(QWidget* parent, QPoint place, QSize area, int border, QColor background)
    : QWidget(parent), border_(border) {
  setGeometry(QRect(place, area + QSize(2 * border, 2 * border)));
  canvas_ = new Canvas(this, area, background);
  canvas_->move(border, border);
}

void PictureSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintSunkenBorder(painter, rect(), border_);
}

PanelLabel::PanelLabel(QWidget* parent, QRect place, const QString& caption, const LabelLook& look)
    : QWidget(parent), caption_(caption), look_(look) {
  setGeometry(place);
  setFocusPolicy(Qt::NoFocus);
  if (look_.sized_to_text) SetCaption(caption);
}

void PanelLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  if (look_.sized_to_text) {
    // Grows or shrinks from its top-left corner; trailing spaces count.
    const QFontMetrics metrics(look_.font);
    resize(metrics.horizontalAdvance(caption_) + (look_.framed ? 2 : 0), height());
  }
  update();
}

void PanelLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (look_.opaque) painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
  if (look_.framed) PaintFrame(painter, rect());
  const int inset = look_.framed ? 1 : 0;
  const QRect text_box = rect().adjusted(inset, inset, -inset, -inset);
  const int flags = static_cast<int>(look_.align | Qt::AlignTop) | Qt::TextIncludeTrailingSpaces;
  painter.setFont(look_.font);
  if (isEnabled() && !greyed_) {
    painter.setPen(look_.colour);
    painter.drawText(text_box, flags, caption_);
  } else {
    // Greyed the classic way: a white copy one pixel down and right under a grey one.
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.drawText(text_box.translated(1, 1), flags, caption_);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawText(text_box, flags, caption_);
  }
}

void PanelLabel::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void PanelLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a press and a release on the label; a disabled widget gets neither.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && isEnabled() && !greyed_) emit clicked();
}

void PanelLabel::SetGreyed(bool greyed) {
  greyed_ = greyed;
  update();
}

FilledShape::FilledShape(QWidget* parent, QRect place, QColor fill) : QWidget(parent), fill_(fill) {
  setGeometry(place);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FilledShape::SetBarWidth(double pixels) {
  if (pixels < 1.0) {
    hide();
    return;
  }
  resize(static_cast<int>(std::lround(pixels)), height());
  show();
}

void FilledShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
}

FramedImage::FramedImage(QWidget* parent, QRect place, const QImage& picture) : QWidget(parent), picture_(picture) {
  setGeometry(place);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FramedImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(1, 1), picture_);
  PaintFrame(painter, rect());
}

}  // namespace kvz
