// The game window maximized under Wayland, as the title bar's maximize button asks it: the window lives on at
// the compositor's size (a window that keeps its own size there is cut off with a protocol error), shows the
// picture enlarged and centred on black, takes a click on S T A R T where S T A R T is drawn, and goes back
// to its own size when the maximize ends. Prints one line per finding and exits non-zero on the first failure.
// Usage: kvz-maximize-on-wayland [PICTURE.png]
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "../ui/rig.h"
#include "finding.h"
#include "window_fit.h"
#include "window_scale.h"

using kvz::test::Fail;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
  std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

  kvz::test::Rig rig;
  kvz::WindowScale scale{rig.window};
  const QSize client = rig.window.size();
  rig.life.Load();
  rig.window.show();
  if (!QTest::qWaitForWindowExposed(&rig.window, 5000)) return Fail("the window was never exposed");
  const QImage own = rig.Shot();

  QWindow* const handle = rig.window.windowHandle();
  // What the maximize button of Qt's own title bar does.
  handle->showMaximized();
  if (!QTest::qWaitFor([&] { return rig.window.isMaximized() && rig.window.size() != client; }, 5000))
    return Fail("the window was not maximized");
  // Whatever the compositor had to say about the size has arrived by the end of this wait.
  QTest::qWait(300);
  const QSize given = rig.window.size();
  std::printf("maximized %dx%d, shown x%d at %d,%d\n", given.width(), given.height(), scale.shown_factor(),
              scale.origin().x(), scale.origin().y());
  if (given.width() <= client.width() || given.height() <= client.height())
    return Fail("the maximized window is not larger than the picture");

  const kvz::fit::Enlargement expected =
      kvz::fit::CentredIn({client.width(), client.height()}, {given.width(), given.height()});
  if (scale.shown_factor() != expected.factor || scale.origin() != QPoint(expected.left, expected.top))
    return Fail("the picture is not the largest whole enlargement, centred");
  const QImage shot = rig.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (argc > 1) shot.save(QString::fromLocal8Bit(argv[1]));
  // Black around the picture, and each enlarged pixel the picture's own: its corners, the field and START.
  const int f = expected.factor;
  for (const QPoint at :
       {QPoint(0, 0), QPoint(given.width() - 1, given.height() - 1), QPoint(expected.left - 1, expected.top - 1)}) {
    if ((shot.pixel(at) & 0xFFFFFF) != 0) return Fail("the picture is not surrounded by black");
  }
  const QPoint start = rig.window.lblStart->mapTo(rig.window.form, rig.window.lblStart->rect().center());
  for (const QPoint p : {QPoint(0, 0), QPoint(client.width() - 1, client.height() - 1), QPoint(100, 200), start}) {
    for (const QPoint corner : {QPoint(0, 0), QPoint(f - 1, f - 1)}) {
      const QPoint on_screen = QPoint(expected.left, expected.top) + f * p + corner;
      if (shot.pixel(on_screen) != own.pixel(p)) return Fail("the enlarged picture differs from the window's own");
    }
  }

  // A click on the screen where S T A R T is drawn, through the window as the pointer's would come.
  QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(expected.left, expected.top) + f * start);
  if (rig.qt.timer.Interval() != 200) return Fail("a click on START in the maximized window did not start a game");
  std::printf("START clicked in the maximized window\n");
  QTest::qWait(400);

  handle->showNormal();
  if (!QTest::qWaitFor([&] { return !rig.window.isMaximized() && rig.window.size() == client; }, 5000))
    return Fail("the window did not go back to its own size");
  QTest::qWait(300);
  if (rig.window.size() != client || scale.shown_factor() != 1 || !scale.origin().isNull())
    return Fail("the window did not stay at its own size, its picture at its own place");
  // The brick frame's corners, which a game leaves as they are.
  const QImage back = rig.Shot();
  for (const QPoint p : {QPoint(0, 0), QPoint(5, client.height() - 6), QPoint(client.width() - 1, client.height() - 1)})
    if (back.pixel(p) != own.pixel(p)) return Fail("the picture is not back at its own place");
  if (rig.qt.timer.Interval() != 200) return Fail("the game stopped on the way back");
  std::printf("back to %dx%d with the game running\n", client.width(), client.height());

  rig.window.close();
  std::printf("maximized and closed\n");
  return 0;
}
