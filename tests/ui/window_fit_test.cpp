// Sizes that fit the screen, the window kept on its screen after a change of size, the full screen, and
// clicks that land on the client pixel whose enlarged square holds them.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <cmath>

#include "options_menu.h"
#include "rig.h"
#include "window_fit.h"
#include "window_scale.h"

namespace kvz::test {
namespace {

constexpr fit::Size kClient{MainWindow::kClientWidth, MainWindow::kClientHeight};

// The screens the game meets, in device pixels; QT_SCALE_FACTOR divides them into the logical pixels the
// window is measured in, as Qt does.
struct ScreenCase {
  const char* name;
  fit::Size device;
  double qt_scale;
  fit::Margins frame;
  bool fits[3];  // x1, x2, x3
};

constexpr fit::Margins kNoFrame{0, 0, 0, 0};
constexpr fit::Margins kTitleBar{1, 23, 1, 1};  // thin borders and a title bar, as openbox draws them
constexpr fit::Margins kThickFrame{8, 60, 8, 8};

TEST(WindowFit, TheSizesEachScreenHoldsWithItsFrame) {
  const ScreenCase cases[] = {
      {"1366x768", {1366, 768}, 1, kTitleBar, {true, false, false}},
      {"1366x768, no frame", {1366, 768}, 1, kNoFrame, {true, false, false}},
      {"1920x1080", {1920, 1080}, 1, kTitleBar, {true, true, false}},
      {"1920x1080, no frame", {1920, 1080}, 1, kNoFrame, {true, true, false}},
      {"1920x1080, thick frame", {1920, 1080}, 1, kThickFrame, {true, false, false}},
      {"1920x1080, the assumed frame", {1920, 1080}, 1, fit::kAssumedFrame, {true, true, false}},
      {"2560x1600", {2560, 1600}, 1, kTitleBar, {true, true, true}},
      {"2560x1600, no frame", {2560, 1600}, 1, kNoFrame, {true, true, true}},
      {"2560x1600, thick frame", {2560, 1600}, 1, kThickFrame, {true, true, false}},
      // QT_SCALE_FACTOR=2: 2560x1600 holds 1280x800 logical pixels, and x2 is 1332 wide.
      {"2560x1600 at QT_SCALE_FACTOR=2", {2560, 1600}, 2, kTitleBar, {true, false, false}},
      {"1920x1080 at QT_SCALE_FACTOR=1.5", {1920, 1080}, 1.5, kTitleBar, {true, false, false}},
      {"1366x768 at QT_SCALE_FACTOR=2", {1366, 768}, 2, kTitleBar, {false, false, false}},
  };
  for (const ScreenCase& screen : cases) {
    const fit::Size logical{static_cast<int>(screen.device.width / screen.qt_scale),
                            static_cast<int>(screen.device.height / screen.qt_scale)};
    for (int factor = 1; factor <= 3; ++factor)
      EXPECT_EQ(fit::Fits(kClient, factor, screen.frame, logical), screen.fits[factor - 1])
          << screen.name << " x" << factor;
    // Asked for x3, the window starts at the largest that fits, and at x1 where none does.
    const int largest = screen.fits[2] ? 3 : screen.fits[1] ? 2 : 1;
    EXPECT_EQ(fit::LargestFitting(kClient, 3, screen.frame, logical), largest) << screen.name;
  }
}

TEST(WindowFit, TheFullScreenTakesTheLargestWholeFactor) {
  EXPECT_EQ(fit::FullScreenFactor(kClient, {1366, 768}), 1);
  EXPECT_EQ(fit::FullScreenFactor(kClient, {1920, 1080}), 2);
  EXPECT_EQ(fit::FullScreenFactor(kClient, {2560, 1600}), 3);
  EXPECT_EQ(fit::FullScreenFactor(kClient, {3840, 2160}), 4);
  EXPECT_EQ(fit::FullScreenFactor(kClient, {640, 480}), 1);
}

TEST(WindowFit, TheEnlargedPictureIsCentredOnWholePixels) {
  struct Case {
    const char* name;
    fit::Size area;
    fit::Enlargement shown;
  };
  const Case cases[] = {
      {"the picture's own size", {666, 511}, {1, 0, 0}},
      // A compositor's maximized sizes below a 32-pixel panel: the odd pixel left over goes right and down.
      {"1024x640 maximized", {1018, 575}, {1, 176, 32}},
      {"1600x1200 maximized", {1594, 1135}, {2, 131, 56}},
      {"1920x1080 full screen", {1920, 1080}, {2, 294, 29}},
      {"2560x1600 full screen", {2560, 1600}, {3, 281, 33}},
  };
  for (const Case& c : cases) {
    const fit::Enlargement got = fit::CentredIn(kClient, c.area);
    EXPECT_EQ(got.factor, c.shown.factor) << c.name;
    EXPECT_EQ(got.left, c.shown.left) << c.name;
    EXPECT_EQ(got.top, c.shown.top) << c.name;
  }
}

TEST(WindowFit, AResizedWindowIsCentredWhereItWasAndKeptInsideTheArea) {
  const fit::Rect area{0, 0, 1920, 1080};
  struct Case {
    const char* name;
    fit::Rect before;
    fit::Size outer;
    fit::Rect after;
  };
  const Case cases[] = {
      // Centred on the screen, x1 to x2 grows about the same centre.
      {"centred", {626, 271, 668, 535}, {1334, 1046}, {293, 15, 1334, 1046}},
      // Near the bottom-right corner: the right and bottom edges stop at the area's.
      {"bottom right", {1200, 500, 668, 535}, {1334, 1046}, {586, 34, 1334, 1046}},
      // Near the top-left corner: the left and top edges stop at the area's.
      {"top left", {0, 0, 668, 535}, {1334, 1046}, {0, 0, 1334, 1046}},
      // Shrinking keeps the centre.
      {"smaller", {293, 17, 1334, 1046}, {668, 535}, {626, 272, 668, 535}},
      // Larger than the area: the top-left corner stays in it, so the title bar stays reachable.
      {"too large", {500, 300, 668, 535}, {2000, 1570}, {0, 0, 2000, 1570}},
  };
  for (const Case& c : cases) {
    const fit::Rect got = fit::PlaceInside(c.before, c.outer, area);
    EXPECT_EQ(got.left, c.after.left) << c.name;
    EXPECT_EQ(got.top, c.after.top) << c.name;
    EXPECT_EQ(got.width, c.after.width) << c.name;
    EXPECT_EQ(got.height, c.after.height) << c.name;
  }
  // On a second screen, the area's own corner counts.
  const fit::Rect right = fit::PlaceInside({2600, 40, 668, 535}, {1334, 1046}, {2560, 0, 1920, 1080});
  EXPECT_EQ(right.left, 2560);
  EXPECT_EQ(right.top, 0);
}

TEST(WindowFit, AScreenPixelBelongsToTheClientPixelWhoseSquareHoldsIt) {
  // (device pixel, Qt's scale, window factor, origin) -> client pixel, the last pixel of each square
  // included, where rounding would give the next one.
  struct Case {
    int device;
    double qt_scale;
    int factor;
    int origin;
    int client;
  };
  const Case cases[] = {
      {0, 1, 2, 0, 0},      {1, 1, 2, 0, 0},      {2, 1, 2, 0, 1},      {1559, 1, 3, 0, 519},
      {1560, 1, 3, 0, 520}, {1973, 1, 3, 0, 657}, {1315, 1, 2, 0, 657}, {1316, 1, 2, 0, 658},
      {3, 2, 1, 0, 1},      {7, 2, 2, 0, 1},      {8, 2, 2, 0, 2},      {2663, 2, 2, 0, 665},
      {5, 1.5, 1, 0, 3},    {293, 1, 2, 294, -1}, {294, 1, 2, 294, 0},  {295, 1, 2, 294, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit::ClientPixel(c.device / c.qt_scale, c.origin, c.factor), c.client)
        << "device pixel " << c.device << " at scale " << c.qt_scale << " and x" << c.factor;
}

// The real window and its menu; the clicks each label receives are counted.
class Fitting : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowHandlers handlers;
    handlers.start = [this] { ++clicks[0]; };
    handlers.pause = [this] { ++clicks[1]; };
    handlers.exit = [this] { ++clicks[2]; };
    handlers.copy = [this] { ++clicks[3]; };
    rig.window.SetHandlers(std::move(handlers));
    rig.life.Load();
    rig.window.lblPause->setEnabled(true);
    rig.window.show();
    rig.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window));
  }
  void TearDown() override {
    if (options.menu().isVisible()) options.menu().close();
  }

  // Moves the window onto `screen`, centred.
  void MoveTo(QScreen* screen) {
    const QRect area = screen->availableGeometry();
    rig.window.move(area.center() - QPoint(rig.window.width() / 2, rig.window.height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window.screen() == screen; }, 2000));
  }
  // The offer as the menu shows it when it opens.
  bool Offered(int factor) {
    emit options.menu().aboutToShow();
    return options.size(factor)->isEnabled();
  }
  bool InsideItsScreen() const { return rig.window.screen()->availableGeometry().contains(rig.window.frameGeometry()); }

  Rig rig;
  WindowScale scale{rig.window};
  OptionsMenu options{rig.window, {rig.music_switch, rig.effects_switch, scale, rig.qt.timer}, Settings{}, {}};
  int clicks[4] = {};
};

QScreen* ScreenSized(int width, int height) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().size() == QSize(width, height)) return screen;
  return nullptr;
}

// Run with three offscreen screens side by side (three-screens.json); skipped without them.
TEST_F(Fitting, EachScreenOffersTheSizesItHoldsAndEveryChangeStaysOnIt) {
  struct Case {
    QSize screen;
    bool offered[3];
  };
  const Case cases[] = {
      {{2560, 1600}, {true, true, true}}, {{1920, 1080}, {true, true, false}}, {{1366, 768}, {true, false, false}}};
  int screens_met = 0;
  for (const Case& c : cases) {
    QScreen* screen = ScreenSized(c.screen.width(), c.screen.height());
    if (screen == nullptr) continue;
    ++screens_met;
    SCOPED_TRACE(c.screen.width());
    scale.Set(1);
    MoveTo(screen);
    // The move to another screen re-checks the offer.
    for (int factor = 1; factor <= 3; ++factor) EXPECT_EQ(Offered(factor), c.offered[factor - 1]) << "x" << factor;
    EXPECT_EQ(scale.LargestOffered(3), c.offered[2] ? 3 : c.offered[1] ? 2 : 1);
    // Every offered size, from a window pushed into each corner, ends wholly inside the screen.
    const QRect area = screen->availableGeometry();
    const QSize framed = rig.window.frameGeometry().size();
    for (const QPoint corner : {area.topLeft(), area.bottomRight() - QPoint(framed.width() - 1, framed.height() - 1)}) {
      for (int factor = 1; factor <= 3; ++factor) {
        if (!c.offered[factor - 1]) continue;
        scale.Set(1);
        rig.window.move(corner);
        QTest::qWait(1);
        options.size(factor)->trigger();
        EXPECT_EQ(rig.window.size(), QSize(666 * factor, 511 * factor));
        EXPECT_TRUE(InsideItsScreen()) << "x" << factor << " from " << corner.x() << "," << corner.y();
        EXPECT_EQ(rig.window.screen(), screen);
      }
    }
    // The size in force is the one marked.
    emit options.menu().aboutToShow();
    EXPECT_TRUE(options.size(scale.factor())->isChecked());
  }
  if (screens_met == 0) GTEST_SKIP() << "needs the three screens of three-screens.json";
}

// Clicks at the first and last screen pixel inside each label, and just outside, at every size: only the
// inside ones reach the label.
TEST_F(Fitting, ClicksLandOnTheLabelExactlyWhereItIsDrawn) {
  PanelLabel* const labels[4] = {rig.window.lblStart, rig.window.lblPause, rig.window.lblExit, rig.window.lblCopy};
  for (int factor = 1; factor <= 3; ++factor) {
    scale.Set(factor);
    for (int which = 0; which < 4; ++which) {
      const QRect own(labels[which]->mapTo(rig.window.form, QPoint(0, 0)), labels[which]->size());
      const int mid_x = own.center().x() * factor;
      const int mid_y = own.center().y() * factor;
      struct Point {
        int x, y;
        bool inside;
      };
      const Point points[] = {
          {own.left() * factor, mid_y, true},      {(own.right() + 1) * factor - 1, mid_y, true},
          {mid_x, own.top() * factor, true},       {mid_x, (own.bottom() + 1) * factor - 1, true},
          {own.left() * factor - 1, mid_y, false}, {(own.right() + 1) * factor, mid_y, false},
          {mid_x, own.top() * factor - 1, false},  {mid_x, (own.bottom() + 1) * factor, false},
      };
      for (const Point& point : points) {
        const int before = clicks[which];
        QTest::mouseClick(rig.window.windowHandle(), Qt::LeftButton, {}, QPoint(point.x, point.y));
        EXPECT_EQ(clicks[which] - before, point.inside ? 1 : 0)
            << "label " << which << " at x" << factor << ", screen pixel " << point.x << "," << point.y;
      }
    }
  }
}

TEST_F(Fitting, TheFullScreenShowsTheLargestWholeFactorCentredAndEscLeavesIt) {
  QScreen* screen = ScreenSized(1920, 1080);
  if (screen == nullptr) GTEST_SKIP() << "needs the three screens of three-screens.json";
  MoveTo(screen);
  scale.Set(1);
  options.full_screen()->trigger();
  ASSERT_TRUE(scale.full_screen());
  EXPECT_EQ(scale.shown_factor(), 2);
  EXPECT_EQ(scale.origin(), QPoint((1920 - 1332) / 2, (1080 - 1022) / 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window.size() == QSize(1920, 1080); }, 2000));
  const QImage shot = rig.Shot();
  // Black around the picture, the picture's own pixels doubled inside.
  EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(1919, 1079), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(scale.origin().x() - 1, 500), qRgb(0, 0, 0));
  EXPECT_NE(shot.pixel(scale.origin().x(), 500), qRgb(0, 0, 0));
  // S T A R T's first and last column on the screen, and one pixel beside it.
  const QRect own(rig.window.lblStart->mapTo(rig.window.form, QPoint(0, 0)), rig.window.lblStart->size());
  const QPoint o = scale.origin();
  const int y = o.y() + own.center().y() * 2;
  QTest::mouseClick(rig.window.windowHandle(), Qt::LeftButton, {}, QPoint(o.x() + own.left() * 2, y));
  QTest::mouseClick(rig.window.windowHandle(), Qt::LeftButton, {}, QPoint(o.x() + own.right() * 2 + 1, y));
  EXPECT_EQ(clicks[0], 2);
  QTest::mouseClick(rig.window.windowHandle(), Qt::LeftButton, {}, QPoint(o.x() + own.left() * 2 - 1, y));
  QTest::mouseClick(rig.window.windowHandle(), Qt::LeftButton, {}, QPoint(o.x() + own.right() * 2 + 2, y));
  EXPECT_EQ(clicks[0], 2);

  rig.Key(Qt::Key_Escape);
  EXPECT_FALSE(scale.full_screen());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window.size() == QSize(666, 511); }, 2000));
  EXPECT_TRUE(InsideItsScreen());
  // F11 goes there and back.
  QTest::keyClick(rig.window.picGame, Qt::Key_F11);
  EXPECT_TRUE(scale.full_screen());
  QTest::keyClick(rig.window.picGame, Qt::Key_F11);
  EXPECT_FALSE(scale.full_screen());
}

}  // namespace
}  // namespace kvz::test
