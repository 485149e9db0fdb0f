// The How to play pages and their demonstrations. A demonstration plays on a game of its own, silently, so
// the player's game, its sounds and its record are never touched.
#include "how_to_play.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "demonstration.h"
#include "main_window.h"
#include "tiles.h"

namespace kvz {

namespace {

// Tile side in pixels, both in the sheet and in picture_. The field picture is 16 by 16 tiles, 512
// px square, and is scaled into kFieldSide when painted.
constexpr int kTile = 32;
// The pace of a demonstration: one frame, or one tick, at a time.
constexpr int kStepMilliseconds = 150;
// How many steps a board the script shows stays still, and the end before the demonstration starts again.
constexpr int kShownSteps = 7;
// At 150 ms a step, a shown board holds for 7 × 150 = 1,050 ms and the end for 14 × 150 = 2,100
// ms, in addition to the step that drew it.
constexpr int kEndSteps = 14;

// A key name in bold for the rich text. It is decoded as UTF-8 because the arrow names are not
// ASCII.
QString Key(const char* name) { return QStringLiteral("<b>%1</b>").arg(QString::fromUtf8(name)); }

}  // namespace

// Built once, on the first call, and the same vector is returned on every later call. Each page
// holds a title, rich text and the resource path of its script. Turn and ShowPage index into this
// vector, so page_ must stay below its size.
const std::vector<HowToPlayPage>& HowToPlayPages() {
  static const std::vector<HowToPlayPage> pages{
      {QStringLiteral("Steering the pair"),
       QStringLiteral("<p>Pairs of blocks fall into the field. Press %1 (or %2, or click S T A R T) to begin.</p>"
                      "<p>The arrow keys act the way they point on the screen. While the blocks fall down, "
                      "%3 and %4 move the pair one cell, %5 swaps its two blocks and %6 drops it to the "
                      "bottom at once.</p><p>The keypad's 4, 8, 6 and 2 are arrows too.</p>")
           .arg(Key("F2"), Key("Ctrl+N"), Key("←"), Key("→"), Key("↑"), Key("↓")),
       QStringLiteral(":/kvz/how-to-play/steering.sim")},
      {QStringLiteral("Lines and chains"),
       QStringLiteral("<p>Three blocks of one kind in a line vanish: along a row, a column or a "
                      "<i>diagonal</i>. Longer lines vanish whole.</p>"
                      "<p>The blocks above then slide into the gap, and if that makes a new line it vanishes "
                      "too: a <b>chain</b>. Every link of a chain scores more than the one before.</p>"),
       QStringLiteral(":/kvz/how-to-play/lines.sim")},
      {QStringLiteral("Gravity turns"),
       QStringLiteral("<p>Every line fills the blue <b>Gravity Gauge</b>. When it is full, gravity turns a "
                      "quarter turn: down, left, up, right, then down again. What the gauge held beyond full "
                      "is paid as a bonus.</p><p>The arrow beside the gauges shows where down is now, and "
                      "every block slides that way.</p><p>The keys turn with it: the arrow that points "
                      "the same way as the arrow drops the pair, the opposite one swaps it, the other two "
                      "move it.</p>"),
       QStringLiteral(":/kvz/how-to-play/gravity.sim")},
      {QStringLiteral("Levels"),
       QStringLiteral("<p>When gravity has gone all the way round and points down again, the <b>level</b> "
                      "goes up.</p><p>Level 1 plays with four kinds of block; each level adds one, up to all "
                      "seven from level 4. Each level the gauge fills a little more slowly.</p>"),
       QStringLiteral(":/kvz/how-to-play/levels.sim")},
      {QStringLiteral("Danger and the bomb"),
       QStringLiteral("<p>The red <b>Danger Gauge</b> fills as the blocks fall. When it is full, a bomb "
                      "falls on a cell in the middle of the field.</p><p>On an empty cell it does no harm. A "
                      "block it hits is <b>frozen</b>: greyed, it makes no line and does not move, until "
                      "gravity has turned twice.</p><p>Each turn of gravity empties half the danger "
                      "gauge.</p>"),
       QStringLiteral(":/kvz/how-to-play/danger.sim")},
      {QStringLiteral("The end and the record"),
       QStringLiteral("<p>The game is over when a new pair cannot enter the field.</p><p>A score above the "
                      "high score is the new record: type your name in the box, and its first three "
                      "letters are kept beside the record.</p><p>%1 or %2 new game &nbsp; %3 or %4 pause "
                      "&nbsp; %5 this help &nbsp; %6 quit &nbsp; right click: the options</p>")
           .arg(Key("F2"), Key("Ctrl+N"), Key("P"), Key("Pause"), Key("F1"), Key("Ctrl+Q")),
       QStringLiteral(":/kvz/how-to-play/game-over.sim")},
  };
  return pages;
}

// picture_ starts as a white 512 px square and shown_ starts as that blank field. The timer is set
// to 150 ms but runs only once Play starts it. A null sheet draws no tiles at all.
DemoField::DemoField(const QImage& sheet, QWidget* parent)
    : QWidget(parent), sheet_(sheet), picture_(16 * kTile, 16 * kTile, QImage::Format_RGB32) {
  picture_.fill(Qt::white);
  shown_.field = picture_;
  setFixedSize(kFieldSide, kFieldSide + kStripHeight);
  timer_.setInterval(kStepMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] { Advance(); });
}

DemoField::~DemoField() = default;

// Called on every page shown: the script is replaced, the field restarts from empty and the timer
// runs.
void DemoField::Play(std::string script) {
  script_ = std::move(script);
  Restart();
  timer_.start();
}

void DemoField::Stop() { timer_.stop(); }

// Queued frames and any wait are dropped, and the old demonstration is destroyed before the new
// one is built. The new one draws on this field and is given the silent panel and sound held in
// nothing_.
void DemoField::Restart() {
  frames_.clear();
  wait_ = 0;
  demo_.reset();
  demo_ = std::make_unique<script::Demonstration>(*this, nothing_.panel, nothing_.sound, script_);
  // The empty field at once: what an earlier demonstration left is not shown again.
  ShowNextFrame();
  // Anything else queued during construction is dropped, so the first tick goes on with the script
  // itself.
  frames_.clear();
}

// Returns false when no frame is queued. Otherwise it shows the oldest frame, removes it from the
// queue and schedules a repaint.
bool DemoField::ShowNextFrame() {
  if (frames_.empty()) return false;
  shown_ = std::move(frames_.front());
  frames_.pop_front();
  update();
  return true;
}

// Each tick does exactly one of these, in order: show a queued frame, count down the wait, restart
// after the end, or run the script. After a kShown step, for example, the queued frames go out one
// per tick, then 7 ticks pass with the board still.
void DemoField::Advance() {
  if (ShowNextFrame()) return;
  if (wait_ > 0) {
    --wait_;
    return;
  }
  // The last board has stood its moment: the demonstration starts again.
  if (!demo_) {
    Restart();
    return;
  }
  try {
    for (;;) {
      const auto step = demo_->Next();
      if (step == script::Demonstration::Step::kCommand) continue;
      // Steps other than kShown and kEnd stop the loop with no wait, so the next tick runs the
      // script again.
      if (step == script::Demonstration::Step::kShown) wait_ = kShownSteps;
      if (step == script::Demonstration::Step::kEnd) {
        // The end as it stands: a name entered after the last drawing shows with its record.
        KeepFrame();
        wait_ = kEndSteps;
        // With demo_ gone, the first tick after the 14-step wait restarts the demonstration from
        // the empty field.
        demo_.reset();
      }
      break;
    }
  } catch (const script::ScriptFault&) {
    // The scripts are checked by the tests; one a change has broken stops where it is.
    demo_.reset();
    timer_.stop();
  }
  // The first frame this step produced shows on this same tick, so no tick goes by without a
  // change.
  ShowNextFrame();
}

// Draws on picture_, not on the widget: nothing appears until KeepFrame queues a copy. With no
// sheet, nothing is drawn.
void DemoField::DrawTile(std::string_view name, std::int16_t column, std::int16_t row) {
  if (sheet_.isNull()) return;
  const auto cell = TileSheetCell(name);
  const QImage tile = sheet_.copy(kTile * cell.column, kTile * cell.row, kTile, kTile);
  QPainter painter(&picture_);
  painter.drawImage(kTile * column, kTile * row, tile);
}

void DemoField::DrawGameOverText() {
  {
    // The painter is scoped so it has finished with picture_ before KeepFrame copies it.
    QPainter painter(&picture_);
    painter.setFont(ArialPx(96, true, true));
    painter.setPen(QColor(0xFF, 0x00, 0x00));
    painter.drawText(QPoint(8, 182 + QFontMetrics(painter.font()).ascent()), QStringLiteral("GameOver"));
  }
  KeepFrame();
}

// A QImage copy is shared until written to, so later drawing on picture_ leaves this frame
// unchanged. The panel state is taken from the demonstration when there is one; otherwise it keeps
// its default value.
void DemoField::KeepFrame() {
  Frame frame;
  frame.field = picture_;
  if (demo_) frame.state = demo_->state();
  frames_.push_back(std::move(frame));
}

// Only the queued frame in shown_ is painted, never picture_ itself, so drawing done between
// frames is never seen half-finished.
void DemoField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(0, 0, kFieldSide, kFieldSide), shown_.field);
  // The strip below the field: the gravity arrow, the two gauges, the score, the level and the next pair.
  const GameState& s = shown_.state;
  const QRect strip(0, kFieldSide, kFieldSide, kStripHeight);
  painter.fillRect(strip, QColor(0xC0, 0xC0, 0xC0));
  static const char* const kArrows[4] = {":/kvz/arrow-down.png", ":/kvz/arrow-left.png", ":/kvz/arrow-up.png",
                                         ":/kvz/arrow-right.png"};
  // Clamped to 0–3 so it always indexes kArrows, whose order is down, left, up, right.
  const int gravity = std::clamp<int>(s.Gravity, 0, 3);
  painter.drawImage(QRect(4, kFieldSide + 4, 24, 24), QImage(QString::fromLatin1(kArrows[gravity])));
  // Both gauges are 100 px wide. The gravity gauge uses its value directly; the danger count is
  // halved, so 200 fills it, and a count of 150 draws 75 px.
  painter.fillRect(QRect(32, kFieldSide + 5, std::clamp<int>(s.GravityGauge, 0, 100), 9), QColor(0x00, 0x00, 0xFF));
  painter.fillRect(QRect(32, kFieldSide + 17, std::clamp<int>(s.DangerCount / 2, 0, 100), 9), QColor(0xFF, 0x00, 0x00));
  painter.setPen(Qt::black);
  painter.drawRect(QRect(32, kFieldSide + 5, 100, 9));
  painter.drawRect(QRect(32, kFieldSide + 17, 100, 9));
  painter.setFont(ArialPx(11, true, false));
  painter.drawText(QPoint(4, kFieldSide + 41), QStringLiteral("Score %1").arg(s.Points));
  painter.drawText(QPoint(4, kFieldSide + 54), QStringLiteral("Level %1").arg(s.Level));
  // The high score line appears only once there is a high score.
  if (s.HighPoint > 0) {
    painter.drawText(QPoint(76, kFieldSide + 54),
                     QStringLiteral("High Score(%1): %2").arg(QString::fromStdString(s.HighName)).arg(s.HighPoint));
  }
  // The next pair, at half its size in the panel.
  QImage next(64, 64, QImage::Format_RGB32);
  next.fill(QColor(0xC0, 0xC0, 0xC0));
  // With no sheet, or when the next pair's first Kind is 0, the box stays plain grey.
  if (!sheet_.isNull() && s.NextPair[0].Kind != 0) {
    QPainter on_next(&next);
    for (const auto& [x, y] : kPreviewBackground) {
      const auto cell = TileSheetCell(kPreviewBackgroundTile);
      on_next.drawImage(x, y, sheet_.copy(kTile * cell.column, kTile * cell.row, kTile, kTile));
    }
    for (const PreviewTile& tile : PreviewLayout(s.NextPair, s.Gravity)) {
      const auto cell = TileSheetCell(tile.name);
      on_next.drawImage(tile.x, tile.y, sheet_.copy(kTile * cell.column, kTile * cell.row, kTile, kTile));
    }
  }
  painter.drawText(QPoint(140, kFieldSide + 14), QStringLiteral("Next"));
  // The 64 px preview is scaled down to 24 px here.
  painter.drawImage(QRect(140, kFieldSide + 18, 24, 24), next);
}

// The window is top-level but owned by the main window, and its field draws with the main window's
// tile sheet. ShowPage at the end only sets the texts, because the window is still hidden.
HowToPlay::HowToPlay(MainWindow& window) : QWidget(&window, Qt::Window), window_(window) {
  setWindowTitle(QStringLiteral("How to play KavolenZ"));
  setFocusPolicy(Qt::StrongFocus);
  title_ = new QLabel(this);
  title_->setFont(ArialPx(18, true, false));
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::RichText);
  text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  text_->setFixedWidth(280);
  count_ = new QLabel(this);
  back_ = new QPushButton(QStringLiteral("◀ Back"), this);
  next_ = new QPushButton(QStringLiteral("Next ▶"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // The window keeps the keyboard, so the arrows always turn the pages.
  for (QPushButton* button : {back_, next_, close}) button->setFocusPolicy(Qt::NoFocus);
  connect(back_, &QPushButton::clicked, this, [this] { Turn(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { Turn(+1); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  field_ = new DemoField(window.picImage, this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_);
  buttons->addWidget(count_, 1, Qt::AlignCenter);
  buttons->addWidget(next_);
  buttons->addWidget(close);
  auto* words = new QVBoxLayout;
  words->addWidget(title_);
  words->addWidget(text_, 1);
  words->addLayout(buttons);
  auto* whole = new QHBoxLayout(this);
  // A page never needs more room than the longest one: the window keeps its size.
  whole->setSizeConstraint(QLayout::SetFixedSize);
  whole->addLayout(words);
  whole->addWidget(field_, 0, Qt::AlignTop);
  ShowPage();
}

// Only a hidden window goes back to the first page and is placed beside the game; an open window
// is just raised and keeps its page. Its demonstration starts from showEvent.
void HowToPlay::Open() {
  if (!isVisible()) {
    page_ = 0;
    ShowPage();
    adjustSize();
    PlaceBesideGame();
  }
  show();
  raise();
  activateWindow();
}

// A turn past either end clamps to the current page and returns, so the demonstration does not
// restart. For example, on the last of six pages (index 5), Turn(+1) clamps 6 to 5 and does
// nothing.
void HowToPlay::Turn(int by) {
  const int last = static_cast<int>(HowToPlayPages().size()) - 1;
  const int to = std::clamp(page_ + by, 0, last);
  if (to == page_) return;
  page_ = to;
  ShowPage();
}

void HowToPlay::ShowPage() {
  const auto& pages = HowToPlayPages();
  const HowToPlayPage& shown = pages[static_cast<std::size_t>(page_)];
  title_->setText(shown.title);
  text_->setText(shown.text);
  count_->setText(QStringLiteral("%1 of %2").arg(page_ + 1).arg(pages.size()));
  back_->setEnabled(page_ > 0);
  // Page 3 of 6, for example, reads "3 of 6" with both buttons enabled.
  next_->setEnabled(page_ + 1 < static_cast<int>(pages.size()));
  // A hidden window plays nothing.
  if (!isVisible()) return;
  QFile file(shown.script);
  std::string script;
  // A script that cannot be read plays as an empty string.
  if (file.open(QIODevice::ReadOnly)) script = file.readAll().toStdString();
  field_->Play(std::move(script));
}

// The window goes to the right of the game, else to its left, else against the right edge of the
// screen. For example, on a screen 1920 px wide with the game at x 1000–1799 and the window 700 px
// wide, 1800 + 700 exceeds 1920, so left becomes 1000 − 700 = 300.
void HowToPlay::PlaceBesideGame() {
  const QRect game = window_.frameGeometry();
  const QScreen* on = window_.screen();
  if (on == nullptr) return;
  const QRect area = on->availableGeometry();
  // The frame the window manager adds is not known before the first show; the game's own frame is a fair
  // guess.
  const QSize frame_extra = window_.frameGeometry().size() - window_.size();
  const QSize outer = sizeHint().expandedTo(size()) + frame_extra;
  int left = game.right() + 1;
  if (left + outer.width() > area.right() + 1) left = game.left() - outer.width();
  if (left < area.left()) left = area.right() + 1 - outer.width();
  // The vertical position is clamped so the window stays on screen. max() keeps the upper bound
  // from falling below the lower one when the window is taller than the area; top is then the
  // area's top.
  const int top = std::clamp(game.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
  move(left, top);
}

// Left and PageUp turn back, Right and PageDown turn forward, and Escape closes; every other key
// goes on to QWidget.
void HowToPlay::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp: Turn(-1); return;
    case Qt::Key_Right:
    case Qt::Key_PageDown: Turn(+1); return;
    case Qt::Key_Escape: close(); return;
    default: QWidget::keyPressEvent(event);
  }
}

// ShowPage runs again now that the window is visible, which starts the page's demonstration. This
// happens on every show, so reopening restarts it.
void HowToPlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowPage();
}

void HowToPlay::hideEvent(QHideEvent* event) {
  // Only the timer stops; the queued frames stay until the next Play restarts the field.
  field_->Stop();
  QWidget::hideEvent(event);
}

}  // namespace kvz
