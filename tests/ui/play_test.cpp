// A game through the window: start, the tick, the keys, pause, game over with the name entry, exit, close.
#include <gtest/gtest.h>

#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "rig.h"

namespace kvz::test {
namespace {

constexpr const char* kNormal[8] = {"BG_1", "World_0", "Sand_0", "Magma_0", "Jari_0", "Green_0", "Stone_0", "Ruby_0"};
constexpr const char* kGreyed[8] = {"BG_1", "World_1", "Sand_1", "Magma_1", "Jari_1", "Green_1", "Stone_1", "Ruby_1"};

struct Shown {
  int column, row;
  std::int16_t kind;
};

// The field cells (rows and columns 1..14) that do not show the empty field tile.
std::vector<Shown> BlocksOnScreen(Rig& rig) {
  const QImage shot = rig.Shot();
  std::vector<Shown> blocks;
  const QImage empty = rig.Tile("BG_1");
  for (int row = 1; row <= 14; ++row)
    for (int column = 1; column <= 14; ++column) {
      const QImage cell = rig.Cell(shot, column, row);
      if (cell == empty) continue;
      std::int16_t kind = -1;
      for (std::int16_t k = 1; k <= 7; ++k)
        if (cell == rig.Tile(kNormal[k])) kind = k;
      blocks.push_back({column, row, kind});
    }
  return blocks;
}

::testing::AssertionResult PairShownAt(Rig& rig, Shown a, Shown b) {
  const auto blocks = BlocksOnScreen(rig);
  auto describe = [&] {
    std::string text;
    for (const Shown& s : blocks)
      text += "(" + std::to_string(s.column) + "," + std::to_string(s.row) + ":" + std::to_string(s.kind) + ") ";
    return text;
  };
  if (blocks.size() != 2) return ::testing::AssertionFailure() << "on screen: " << describe();
  for (const Shown& want : {a, b}) {
    bool found = false;
    for (const Shown& s : blocks) found |= s.column == want.column && s.row == want.row && s.kind == want.kind;
    if (!found) return ::testing::AssertionFailure() << "on screen: " << describe();
  }
  return ::testing::AssertionSuccess();
}

class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.life.Load();
    rig.window.show();
  }
  void Start() { rig.Click(rig.window.lblStart); }
  void Tick() { rig.life.game().GameTick(); }
  std::int16_t KindOf(int block) const { return rig.state.CurPair[static_cast<std::size_t>(block)].Kind; }
  Rig rig;
};

TEST_F(Play, StartShowsAnEmptyFieldInABrickRingAndThePreview) {
  Start();
  const QImage shot = rig.Shot();
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 16; ++column) {
      const bool wall = row == 0 || row == 15 || column == 0 || column == 15;
      const QImage expected = rig.Tile(wall ? "BG_0" : "BG_1");
      const int h = row == 15 ? 31 : 32;
      EXPECT_EQ(rig.Cell(shot, column, row).copy(0, 0, 32, h), expected.copy(0, 0, 32, h)) << column << "," << row;
    }
  // Gravity down: the preview pair side by side, centred top to bottom, brick above and below.
  const QPoint next = rig.window.picNext->canvas()->mapTo(&rig.window, QPoint(0, 0));
  const auto& pair = rig.state.NextPair;
  EXPECT_EQ(shot.copy(next.x(), next.y() + 16, 32, 32), rig.Tile(kNormal[pair[0].Kind]));
  EXPECT_EQ(shot.copy(next.x() + 32, next.y() + 16, 32, 32), rig.Tile(kNormal[pair[1].Kind]));
  EXPECT_EQ(shot.copy(next.x(), next.y(), 32, 16), rig.Tile("BG_0").copy(0, 0, 32, 16));
  EXPECT_EQ(shot.copy(next.x() + 32, next.y() + 48, 32, 16), rig.Tile("BG_0").copy(0, 16, 32, 16));

  EXPECT_FALSE(rig.window.lblStart->isEnabled());
  EXPECT_TRUE(rig.window.lblPause->isEnabled());
  EXPECT_FALSE(rig.window.lblExit->isEnabled());
  EXPECT_EQ(rig.qt.timer.Interval(), 200);
  EXPECT_TRUE(rig.qt.timer.running());
  EXPECT_EQ(rig.window.focusWidget(), rig.window.picGame);
}

TEST_F(Play, TheDrawTimerBringsThePairIntoTheField) {
  Start();
  const std::int16_t a = KindOf(0), b = KindOf(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return BlocksOnScreen(rig).size() == 2; }, 2000));
  EXPECT_TRUE(PairShownAt(rig, {7, 1, a}, {8, 1, b}));
}

TEST_F(Play, ArrowKeysMoveSwapAndDropThePairOnScreen) {
  Start();
  rig.qt.timer.SetInterval(0);  // the test gives the ticks itself
  const std::int16_t a = KindOf(0), b = KindOf(1);
  ASSERT_NE(a, b);
  Tick();
  ASSERT_TRUE(PairShownAt(rig, {7, 1, a}, {8, 1, b}));

  // A move is seen only with the next step.
  rig.Key(Qt::Key_Left);
  EXPECT_TRUE(PairShownAt(rig, {7, 1, a}, {8, 1, b}));
  Tick();
  EXPECT_TRUE(PairShownAt(rig, {6, 2, a}, {7, 2, b}));

  rig.Key(Qt::Key_Up);  // against gravity: swap
  Tick();
  EXPECT_TRUE(PairShownAt(rig, {6, 3, b}, {7, 3, a}));

  rig.Key(Qt::Key_6, Qt::KeypadModifier);  // keypad 6 with NumLock on
  Tick();
  EXPECT_TRUE(PairShownAt(rig, {7, 4, b}, {8, 4, a}));

  rig.Key(Qt::Key_Left, Qt::KeypadModifier);  // keypad 4 with NumLock off
  // A held key's auto-repeat acts like a fresh press: two moves between ticks both apply.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(rig.window.picGame, &repeat);
  Tick();
  EXPECT_TRUE(PairShownAt(rig, {5, 5, b}, {6, 5, a}));

  rig.Key(Qt::Key_2, Qt::KeypadModifier);  // keypad 2: along gravity, drop at once
  EXPECT_TRUE(PairShownAt(rig, {5, 14, b}, {6, 14, a}));

  // The pair has rested: keys do nothing until the next spawn.
  rig.Key(Qt::Key_Right);
  rig.Key(Qt::Key_Up);
  EXPECT_TRUE(PairShownAt(rig, {5, 14, b}, {6, 14, a}));
}

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(Play, EveryRedrawPaintsThePlaySurfaceBeforeItReturns) {
  Start();
  rig.qt.timer.SetInterval(0);
  QApplication::processEvents();
  PaintCounter field(rig.window.picGame->canvas());
  PaintCounter preview(rig.window.picNext->canvas());
  // No event loop runs between these calls, so each paint counted was made inside the call.
  rig.life.game().RedrawBoard();
  EXPECT_EQ(field.paints, 1);
  rig.life.game().GameTick();  // the pair steps in: one redraw
  EXPECT_EQ(field.paints, 2);
  rig.life.game().DrawNextPair();
  EXPECT_EQ(preview.paints, 1);
}

TEST_F(Play, KeysDoNothingBeforeTheFirstGame) {
  const QImage before = rig.Shot();
  for (Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) rig.Key(key);
  EXPECT_EQ(rig.Shot(), before);
}

TEST_F(Play, PauseStopsTheFallButKeysStillAct) {
  Start();
  rig.qt.timer.SetInterval(0);
  Tick();
  rig.qt.timer.SetInterval(200);
  const std::int16_t a = KindOf(0), b = KindOf(1);

  rig.Click(rig.window.lblPause);
  EXPECT_FALSE(rig.qt.timer.running());
  EXPECT_EQ(rig.qt.timer.Interval(), 0);
  EXPECT_EQ(rig.state.SavedInterval, 200);
  QTest::qWait(450);  // two tick intervals: a running game would have stepped the pair
  EXPECT_TRUE(PairShownAt(rig, {7, 1, a}, {8, 1, b}));

  rig.Key(Qt::Key_Down);
  EXPECT_TRUE(PairShownAt(rig, {7, 14, a}, {8, 14, b}));

  rig.Click(rig.window.lblPause);
  EXPECT_TRUE(rig.qt.timer.running());
  EXPECT_EQ(rig.qt.timer.Interval(), 200);
  EXPECT_EQ(rig.state.SavedInterval, 0);
  EXPECT_TRUE(rig.window.lblPause->isEnabled());
}

TEST_F(Play, DisabledLabelsIgnoreClicks) {
  rig.Click(rig.window.lblPause);
  EXPECT_EQ(rig.state.SavedInterval, 0);
  EXPECT_FALSE(rig.qt.timer.running());
  Start();
  const auto song_calls = rig.music.log.size();
  rig.Click(rig.window.lblStart);  // no second new game
  rig.Click(rig.window.lblVS);
  EXPECT_EQ(rig.music.log.size(), song_calls);
  EXPECT_EQ(rig.qt.timer.Interval(), 200);
}

// Ends the running game the natural way: the next pair finds its entry cells taken.
void BlockTheEntry(Rig& rig) {
  rig.qt.timer.SetInterval(0);
  rig.state.Board[1][7].Kind = 1;
  rig.state.Board[1][8].Kind = 2;
  rig.life.game().GameTick();
}

TEST_F(Play, GameOverGreysTheFieldAndShowsGameOver) {
  Start();
  rig.state.Board[3][4].Kind = 5;
  rig.state.Board[12][10].Kind = 6;
  rig.state.Board[12][10].Lock = 2;
  BlockTheEntry(rig);

  EXPECT_FALSE(rig.qt.timer.running());
  const QImage shot = rig.Shot();
  // Away from the text, every block shows greyed and every empty cell the plain field.
  for (int row : {1, 2, 3, 4, 10, 11, 12, 13, 14})
    for (int column = 1; column <= 14; ++column) {
      const std::int16_t kind = rig.state.Board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].Kind;
      EXPECT_EQ(rig.Cell(shot, column, row), rig.Tile(kGreyed[kind])) << column << "," << row;
    }
  EXPECT_EQ(rig.Cell(shot, 7, 1), rig.Tile("World_1"));
  // "GameOver" in red, starting at (8, 182).
  int red_left = 512, red_top = 512, red = 0;
  for (int y = 150; y < 320; ++y)
    for (int x = 0; x < 512; ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFF0000u) {
        ++red;
        red_left = std::min(red_left, x);
        red_top = std::min(red_top, y);
      }
  EXPECT_GT(red, 3000);
  EXPECT_GE(red_left, 8);
  EXPECT_LE(red_left, 30);
  EXPECT_GE(red_top, 182);
  EXPECT_LE(red_top, 210);

  EXPECT_TRUE(rig.window.lblStart->isEnabled());
  EXPECT_FALSE(rig.window.lblPause->isEnabled());
  EXPECT_TRUE(rig.window.lblExit->isEnabled());
  // Keys are ignored after the game.
  rig.Key(Qt::Key_Down);
  EXPECT_EQ(rig.Shot(), shot);

  // A new game wipes the text and the greyed field.
  Start();
  EXPECT_TRUE(BlocksOnScreen(rig).empty());
  EXPECT_EQ(rig.window.lblPoints->caption(), QStringLiteral("0 "));
}

struct NameCase {
  const char* what;
  const char* typed;  // nullptr: the box is cancelled
  const char* index_caption;
};

class NameEntry : public Play, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameEntry, AnswerBecomesTheHighScoreHolder) {
  const NameCase& c = GetParam();
  Start();
  rig.state.Points = 1234;  // more than the stored 500
  QString title, prompt, offered, shown;
  int box_width = 0;
  WhenModalOpens([&](QWidget* box) {
    auto* dialog = qobject_cast<QInputDialog*>(box);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    box_width = dialog->width();
    prompt = dialog->labelText();
    offered = dialog->textValue();
    if (c.typed == nullptr) {
      dialog->reject();
      return;
    }
    QLineEdit* edit = dialog->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    shown = edit->text();
    dialog->accept();
  });
  BlockTheEntry(rig);

  EXPECT_EQ(title, QStringLiteral("Oh! You Hit Highest Score!!"));
  EXPECT_EQ(prompt, QStringLiteral("Input Your Name!!"));
  EXPECT_EQ(offered, QStringLiteral("ABC"));
  // The field takes only what is kept, so the player sees the cut while typing.
  if (c.typed != nullptr) {
    EXPECT_EQ(shown, QString::fromUtf8(c.typed).left(3));
  }
  // Wide enough for the whole title beside a title bar's icon and buttons.
  EXPECT_GE(box_width, QFontMetrics(QApplication::font()).horizontalAdvance(title) + 120);
  EXPECT_EQ(rig.window.lblHighIndex->caption(), QString::fromUtf8(c.index_caption));
  EXPECT_EQ(rig.window.lblHighPoint->caption(), QStringLiteral("1234"));
  EXPECT_TRUE(rig.window.lblStart->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Typed, NameEntry,
                         ::testing::Values(NameCase{"cut", "Wolfgang", "High Score(Wol):"},
                                           NameCase{"padded", "Z", "High Score(Z  ):"},
                                           NameCase{"cancelled", nullptr, "High Score(   ):"}),
                         [](const auto& case_info) { return std::string(case_info.param.what); });

TEST_F(Play, ExitAnsweredNoKeepsTheProgram) {
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenModalOpens([&](QWidget* box) {
    auto* message = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(message, nullptr);
    text = message->text();
    title = message->windowTitle();
    icon = message->icon();
    message->button(QMessageBox::No)->click();
  });
  rig.Click(rig.window.lblExit);
  EXPECT_EQ(text, QStringLiteral("Sure?"));
  EXPECT_EQ(title, QStringLiteral("KavolenZ"));
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(rig.quits, 0);
  EXPECT_EQ(rig.scores.saves, 0);
  EXPECT_TRUE(rig.window.isVisible());
}

TEST_F(Play, ExitAnsweredYesSavesOnceAndQuitsWithoutTheCloseSteps) {
  WhenModalOpens([](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
  rig.Click(rig.window.lblExit);
  EXPECT_EQ(rig.quits, 1);
  EXPECT_EQ(rig.scores.saves, 1);
  const auto music_calls = rig.music.log.size();
  rig.window.close();
  rig.window.RunCloseStepsOnce();
  EXPECT_EQ(rig.scores.saves, 1);
  EXPECT_EQ(rig.music.log.size(), music_calls);
}

TEST_F(Play, ClosingTheWindowStopsTheMusicAndSavesExactlyOnce) {
  Start();
  rig.state.Points = 99999;  // a running game's score is not taken on close
  rig.window.close();
  EXPECT_EQ(rig.scores.saves, 1);
  EXPECT_EQ(rig.scores.stored_point, 500);
  ASSERT_FALSE(rig.music.log.empty());
  EXPECT_EQ(rig.music.log.back(), "music-stop");
  rig.window.show();
  rig.window.close();
  rig.window.RunCloseStepsOnce();
  EXPECT_EQ(rig.scores.saves, 1);
}

TEST_F(Play, CreditsShowTheSupportBox) {
  QString text, title;
  WhenModalOpens([&](QWidget* box) {
    auto* message = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(message, nullptr);
    text = message->text();
    title = message->windowTitle();
    message->button(QMessageBox::Ok)->click();
  });
  rig.Click(rig.window.lblCopy);
  EXPECT_EQ(title, QStringLiteral("Support Site"));
  EXPECT_EQ(text, QStringLiteral("E-Mail: support@kavolenz.example\r\nhttps://kavolenz.example/support"));
}

}  // namespace
}  // namespace kvz::test
