// The window as it opens: its size, the title figure, the panel's controls where the layout puts them.
#include <gtest/gtest.h>

#include <QScreen>
#include <array>

#include "rig.h"

namespace kvz::test {
namespace {

constexpr QRgb kBlackRgb = 0x000000;
constexpr QRgb kBlueRgb = 0x0000FF;
constexpr QRgb kRedRgb = 0xFF0000;

TEST(Window, HasAFixedClientAreaOf666By511) {
  Rig rig;
  rig.window.show();
  EXPECT_EQ(rig.window.size(), QSize(666, 511));
  EXPECT_EQ(rig.window.minimumSize(), QSize(666, 511));
  EXPECT_EQ(rig.window.maximumSize(), QSize(666, 511));
  EXPECT_EQ(rig.Shot().size(), QSize(666, 511));
  EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("KavolenZ"));
  EXPECT_FALSE(rig.window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(rig.window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(rig.window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

// The icon's decoding is held back past the first paint; it must still come, with every size the desktop
// may ask for.
TEST(Window, TakesItsIconOfFiveSizesOnceItHasBeenPainted) {
  Rig rig;
  EXPECT_TRUE(rig.window.windowIcon().availableSizes().isEmpty());
  rig.window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.window.windowIcon().availableSizes().isEmpty(); }, 2000));
  const QList<QSize> sizes = rig.window.windowIcon().availableSizes();
  for (const int side : {32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  EXPECT_EQ(rig.window.windowIcon().pixmap(QSize(256, 256)).toImage().pixelColor(128, 128).alpha(), 255);
}

TEST(Window, TileSheetIsLoadedFromTheResources) {
  Rig rig;
  ASSERT_EQ(rig.window.picImage.size(), QSize(128, 128));
  // Brick and empty field are different pictures, so the figure tests below can tell them apart.
  EXPECT_NE(rig.Tile("BG_0"), rig.Tile("BG_1"));
}

TEST(Window, LoadShowsTheTitleFigureOfFloorCellsInTheBrick) {
  const std::array<const char*, 16> figure = {
      "################", "##############.#", "##...########.##", "#.###.######.###",
      "#.###.#####.####", "######.###.#####", "######.##.######", "#######..#######",
      "#######.########", "######.#.#######", "#####.##.#######", "####.####.####.#",
      "###.#####.####.#", "##.#######....##", "#.##############", "################"};
  Rig rig;
  rig.life.Load();
  rig.window.show();
  const QImage shot = rig.Shot();
  const QImage brick = rig.Tile("BG_0");
  const QImage floor = rig.Tile("BG_1");
  int floor_cells = 0;
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      const bool is_floor = figure[static_cast<std::size_t>(row)][column] == '.';
      floor_cells += is_floor ? 1 : 0;
      QImage expected = is_floor ? floor : brick;
      // The last pixel row of the surface lies below the client area.
      if (row == 15) expected = expected.copy(0, 0, 32, 31);
      EXPECT_EQ(rig.Cell(shot, column, row).copy(0, 0, 32, row == 15 ? 31 : 32), expected)
          << "cell (" << column << ", " << row << ")";
    }
  }
  EXPECT_EQ(floor_cells, 34);
}

TEST(Window, TitleDrawsBrickLogoAndSeparatorOnThePanel) {
  Rig rig;
  rig.life.Load();
  rig.window.show();
  const QImage shot = rig.Shot();
  // The separator: black on row 60, light grey on row 61, from x = 2 to two pixels before the edge.
  for (int x = 2; x <= 147; ++x) {
    EXPECT_EQ(rig.PanelPixel(shot, x, 60), kBlackRgb) << x;
    EXPECT_EQ(rig.PanelPixel(shot, x, 61), 0xC0C0C0u) << x;
  }
  for (int x : {0, 1, 148, 149}) EXPECT_NE(rig.PanelPixel(shot, x, 60), kBlackRgb) << x;
  // The brick background: where no control stands the panel shows the wall tile.
  const QImage brick = rig.Tile("BG_0");
  for (int y = 64; y < 70; ++y)
    for (int x = 0; x < 150; ++x) ASSERT_EQ(rig.PanelPixel(shot, x, y), brick.pixel(x % 32, y % 32) & 0xFFFFFF);
  // The logo: both its white rim and its black letters stand above the separator.
  int white = 0, black = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 150; ++x) {
      white += rig.PanelPixel(shot, x, y) == 0xFFFFFFu ? 1 : 0;
      black += rig.PanelPixel(shot, x, y) == kBlackRgb ? 1 : 0;
    }
  EXPECT_GT(white, 50);
  EXPECT_GT(black, 300);
}

TEST(Window, PanelControlsStandAtTheirRectangles) {
  struct Place {
    const char* name;
    QWidget* control;
    QRect rect;
  };
  Rig rig;
  rig.life.Load();
  rig.window.show();
  MainWindow& w = rig.window;
  EXPECT_EQ(w.picData->geometry(), QRect(512, 0, 154, 511));
  EXPECT_EQ(w.picData->canvas()->geometry(), QRect(2, 2, 150, 507));
  EXPECT_EQ(w.picGame->geometry(), QRect(0, 0, 512, 512));
  const Place framed[] = {
      {"lblStart", w.lblStart, {6, 70, 138, 27}},     {"lblPause", w.lblPause, {6, 100, 138, 27}},
      {"lblVS", w.lblVS, {6, 130, 138, 27}},          {"lblExit", w.lblExit, {6, 160, 138, 27}},
      {"lblPoints", w.lblPoints, {32, 216, 111, 21}}, {"lblHighPoint", w.lblHighPoint, {32, 266, 111, 21}},
      {"lblG", w.lblG, {42, 398, 105, 17}},           {"lblD", w.lblD, {42, 416, 105, 17}},
      {"imgG(0)", w.imgG[0], {4, 398, 36, 36}},       {"imgLogo", w.imgLogo, {4, 454, 36, 36}},
  };
  const QImage shot = rig.Shot();
  for (const Place& p : framed) {
    EXPECT_EQ(p.control->geometry(), p.rect) << p.name;
    // Their one-pixel black frame is on screen at the rectangle's four corners.
    const QRect r = p.rect;
    for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
      EXPECT_EQ(rig.PanelPixel(shot, corner.x(), corner.y()), kBlackRgb)
          << p.name << " " << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(w.picNext->geometry(), QRect(48, 314, 68, 68));
  EXPECT_EQ(w.picNext->canvas()->size(), QSize(64, 64));
  // The opaque numbers fill their boxes with light grey; the transparent labels show the brick.
  EXPECT_EQ(rig.PanelPixel(shot, 34, 218), 0xC0C0C0u);
  EXPECT_EQ(rig.PanelPixel(shot, 7, 71), rig.Tile("BG_0").pixel(7 % 32, 71 % 32) & 0xFFFFFF);
  // Texts sized to their captions keep their top-left corners.
  EXPECT_EQ(w.lblHighIndex->pos(), QPoint(6, 244));
  EXPECT_EQ(w.lblHighIndex->caption(), QStringLiteral("High Score(ABC):"));
  EXPECT_EQ(w.lblHighPoint->caption(), QStringLiteral("500"));
  EXPECT_EQ(w.lblPoints->caption(), QStringLiteral("0 "));
}

TEST(Window, StartStateOfTheButtonsBarsAndArrows) {
  Rig rig;
  rig.life.Load();
  rig.window.show();
  MainWindow& w = rig.window;
  EXPECT_TRUE(w.lblStart->isEnabled());
  EXPECT_FALSE(w.lblPause->isEnabled());
  EXPECT_TRUE(w.lblExit->isEnabled());
  EXPECT_FALSE(w.lblVS->isEnabled());
  EXPECT_TRUE(w.imgG[0]->isVisible());
  for (int g = 1; g < 4; ++g) EXPECT_FALSE(w.imgG[static_cast<std::size_t>(g)]->isVisible()) << g;
  // Both bars one pixel wide; the preview an empty light grey square.
  const QImage shot = rig.Shot();
  EXPECT_EQ(rig.PanelPixel(shot, 44, 405), kBlueRgb);
  EXPECT_NE(rig.PanelPixel(shot, 45, 405), kBlueRgb);
  EXPECT_EQ(rig.PanelPixel(shot, 44, 425), kRedRgb);
  EXPECT_NE(rig.PanelPixel(shot, 45, 425), kRedRgb);
  for (int y = 316; y < 380; y += 9)
    for (int x = 50; x < 114; x += 9) EXPECT_EQ(rig.PanelPixel(shot, x, y), 0xC0C0C0u) << x << "," << y;
  // The grey square shows through the arrow's transparent ground.
  EXPECT_EQ(rig.PanelPixel(shot, 38, 432), 0xC0C0C0u);
}

TEST(Window, BarsShowEmptyBelowOnePixelAndStopAtThePanelEdge) {
  Rig rig;
  rig.life.Load();
  rig.window.show();
  rig.qt.panel.SetBarWidth(Bar::shpG, 0.1);
  rig.qt.panel.SetBarWidth(Bar::shpD, 10);
  QImage shot = rig.Shot();
  EXPECT_NE(rig.PanelPixel(shot, 44, 405), kBlueRgb);
  EXPECT_EQ(rig.PanelPixel(shot, 53, 425), kRedRgb);
  EXPECT_NE(rig.PanelPixel(shot, 54, 425), kRedRgb);
  // The gauges' captions and frames stand over their bars.
  EXPECT_EQ(rig.PanelPixel(shot, 50, 432), kBlackRgb);

  rig.qt.panel.SetBarWidth(Bar::shpG, 130);
  shot = rig.Shot();
  EXPECT_EQ(rig.PanelPixel(shot, 149, 405), kBlueRgb);
  EXPECT_EQ(rig.PanelPixel(shot, 146, 405), kBlackRgb);
  // Beyond the drawing area lies the panel's border, not the bar.
  const QPoint origin = rig.window.picData->canvas()->mapTo(&rig.window, QPoint(0, 0));
  EXPECT_NE(shot.pixel(origin.x() + 150, origin.y() + 405) & 0xFFFFFF, kBlueRgb);
}

TEST(Window, OnlyTheArrowOfTheCurrentGravityIsShown) {
  Rig rig;
  rig.life.Load();
  rig.window.show();
  const QPoint box = rig.window.picData->canvas()->mapTo(&rig.window, QPoint(4, 398));
  const QImage down = rig.Shot().copy(QRect(box, QSize(36, 36)));
  rig.qt.panel.SetArrowVisible(0, false);
  rig.qt.panel.SetArrowVisible(1, true);
  const QImage left = rig.Shot().copy(QRect(box, QSize(36, 36)));
  EXPECT_NE(left, down);
  EXPECT_FALSE(rig.window.imgG[0]->isVisible());
  EXPECT_TRUE(rig.window.imgG[1]->isVisible());
  // With no arrow shown, only the grey square behind the arrows is left.
  rig.qt.panel.SetArrowVisible(1, false);
  const QImage none = rig.Shot().copy(QRect(box, QSize(36, 36)));
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 36; ++x) ASSERT_EQ(none.pixel(x, y) & 0xFFFFFF, 0xC0C0C0u) << x << "," << y;
}

TEST(Window, CaptionsChangeAndTheHighScoreLabelFollowsItsText) {
  Rig rig;
  rig.life.Load();
  rig.window.show();
  const int narrow = rig.window.lblHighIndex->width();
  rig.qt.panel.SetCaption(Caption::lblHighIndex, "High Score(W  ):");
  EXPECT_EQ(rig.window.lblHighIndex->caption(), QStringLiteral("High Score(W  ):"));
  EXPECT_EQ(rig.window.lblHighIndex->pos(), QPoint(6, 244));
  EXPECT_NE(rig.window.lblHighIndex->width(), narrow);
  rig.qt.panel.SetCaption(Caption::lblPoints, "1250 ");
  EXPECT_EQ(rig.window.lblPoints->caption(), QStringLiteral("1250 "));
}

TEST(Window, TheVersionCaptionFollowsTheProjectsVersion) {
  Rig rig;
  // The trailing space is part of the caption the panel has always drawn.
  EXPECT_EQ(rig.window.lblVersion->caption(), QStringLiteral("Version " KVZ_PROJECT_VERSION " "));
}

TEST(Window, CentresItselfOnTheScreenByItsOuterSize) {
  Rig rig;
  if (rig.window.screen()->availableGeometry().height() < rig.window.frameGeometry().height())
    GTEST_SKIP() << "the screen is smaller than the window";
  rig.window.show();
  rig.qt.window_port.CenterOnScreen();
  const QRect screen = rig.window.screen()->geometry();
  const QRect outer = rig.window.frameGeometry();
  EXPECT_LE(std::abs(outer.center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(outer.center().y() - screen.center().y()), 1);
}

// Run by its own test entry on a 640 x 480 screen (the offscreen platform's screen configuration).
TEST(SmallScreen, KeepsTheWindowsTopLeftCornerAndTitleBarOnTheScreen) {
  Rig rig;
  const QRect available = rig.window.screen()->availableGeometry();
  if (available.height() >= rig.window.frameGeometry().height())
    GTEST_SKIP() << "needs a screen smaller than the window";
  rig.window.show();
  rig.qt.window_port.CenterOnScreen();
  const QRect outer = rig.window.frameGeometry();
  EXPECT_EQ(outer.topLeft(), available.topLeft());
  EXPECT_EQ(rig.window.size(), QSize(MainWindow::kClientWidth, MainWindow::kClientHeight)) << "the size is kept";
}

}  // namespace
}  // namespace kvz::test
