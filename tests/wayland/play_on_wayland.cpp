// A game played in the real window on whatever platform Qt runs (the Wayland test runs it natively under a
// headless compositor): the window opens at its client size, START and the keys act, the boxes are modal,
// and the close saves. Prints one line per finding and exits non-zero on the first failure.
// Usage: kvz-play-on-wayland [PICTURE.png]
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "../ui/rig.h"
#include "finding.h"

using kvz::test::Fail;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("KavolenZ"));
  std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

  kvz::test::Rig rig;
  const QSize client = rig.window.size();
  rig.life.Load();  // centres the window: a no-op under Wayland, and without a word
  rig.window.show();
  if (!QTest::qWaitForWindowExposed(&rig.window, 5000)) return Fail("the window was never exposed");
  const QSize shown = rig.window.windowHandle()->geometry().size();
  std::printf("client size %dx%d, shown %dx%d\n", client.width(), client.height(), shown.width(), shown.height());
  if (shown != client) return Fail("the window did not open at its client size");

  rig.Click(rig.window.lblStart);
  if (rig.qt.timer.Interval() != 200) return Fail("START did not start a game");
  // A few seconds of play, dropping each new pair as it comes.
  std::int32_t drops = 0;
  for (int step = 0; step < 15; ++step) {
    QTest::qWait(200);
    if (rig.state.KeyReady != 0) {
      rig.Key(Qt::Key_Down);
      ++drops;
    }
  }
  std::printf("drops %d, points %d\n", drops, rig.state.Points);
  // A picture of the game in play, when a path is given, to look at.
  if (argc > 1) rig.window.grab().save(QString::fromLocal8Bit(argv[1]));
  if (drops < 3) return Fail("the keys did not drop the pairs");

  // The support box is modal on Wayland too.
  bool modal = false;
  kvz::test::WhenModalOpens([&modal](QWidget* box) {
    modal = box->isModal() && box->windowHandle() != nullptr && box->windowHandle()->isVisible();
    static_cast<QMessageBox*>(box)->accept();
  });
  rig.Click(rig.window.lblCopy);
  if (!modal) return Fail("the support box was not a visible modal window");

  rig.window.close();
  if (rig.scores.saves != 1) return Fail("the close did not save the high score");
  std::printf("played and closed\n");
  return 0;
}
