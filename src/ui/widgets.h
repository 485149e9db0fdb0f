// The few controls the window is made of, each painting itself pixel for pixel: picture surfaces,
// labels, filled bars and framed images.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

namespace kvz {

// Arial (Liberation Sans here) at a pixel size, so the layout is the same at any screen dpi.
QFont ArialPx(int pixels, bool bold, bool italic);

// The drawing area of a picture surface: it shows its persistent picture on every paint.
class Canvas final : public QWidget {
 public:
  Canvas(QWidget* parent, QSize size, QColor background);
  QImage& picture() { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

// A picture surface: an optional thin sunken border around a Canvas. Children placed on the surface
// go on its canvas, so they are clipped at the drawing area's edge.
class PictureSurface final : public QWidget {
 public:
  // `area` is the drawing area; `border` pixels of frame go round it.
  PictureSurface(QWidget* parent, QPoint place, QSize area, int border, QColor background);
  Canvas* canvas() { return canvas_; }
  QImage& picture() { return canvas_->picture(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int border_;
  Canvas* canvas_;
};

struct LabelLook {
  QColor colour;
  QFont font;
  Qt::Alignment align = Qt::AlignLeft;
  bool framed = false;
  bool opaque = false;
  bool sized_to_text = false;
};

// A label: caption, colours and frame; greyed and deaf to clicks while disabled.
class PanelLabel final : public QWidget {
  Q_OBJECT
 public:
  PanelLabel(QWidget* parent, QRect place, const QString& caption, const LabelLook& look);
  void SetCaption(const QString& caption);
  const QString& caption() const { return caption_; }
  // Shown greyed and deaf to clicks whether enabled or not, for a window where the label stands for
  // nothing the viewer can do; the enabled state still tells the game's own state.
  void SetGreyed(bool greyed);
  bool greyed() const { return greyed_; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  LabelLook look_;
  bool pressed_ = false;
  bool greyed_ = false;
};

// A filled rectangle with no outline; a bar's width can fall below one pixel, which shows nothing.
class FilledShape final : public QWidget {
 public:
  FilledShape(QWidget* parent, QRect place, QColor fill);
  void SetBarWidth(double pixels);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

// An image in a thin frame; the picture stands at the top-left inside the frame, its transparent
// pixels showing what lies behind.
class FramedImage final : public QWidget {
 public:
  FramedImage(QWidget* parent, QRect place, const QImage& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace kvz
