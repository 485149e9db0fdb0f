// The keyboard commands, seen before any control of the window and never handed to the game's key handler.
#include "keyboard_commands.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "main_window.h"
#include "options_menu.h"

namespace kvz {

KeyboardCommand CommandForKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  // The keypad flag says where a key lies, not what the player held down with it.
  const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
  const bool plain = held == Qt::NoModifier;
  const bool control = held == Qt::ControlModifier;
  switch (qt_key) {
    case Qt::Key_F2: return plain ? KeyboardCommand::kNewGame : KeyboardCommand::kNone;
    case Qt::Key_N: return control ? KeyboardCommand::kNewGame : KeyboardCommand::kNone;
    // P with or without Shift (Caps Lock and Shift are both common when typing a name just before).
    case Qt::Key_P: return plain || held == Qt::ShiftModifier ? KeyboardCommand::kPause : KeyboardCommand::kNone;
    case Qt::Key_Pause: return KeyboardCommand::kPause;
    case Qt::Key_Q: return control ? KeyboardCommand::kCloseWindow : KeyboardCommand::kNone;
    case Qt::Key_F1: return plain ? KeyboardCommand::kHowToPlay : KeyboardCommand::kNone;
    default: return KeyboardCommand::kNone;
  }
}

KeyboardCommands::KeyboardCommands(MainWindow& window, std::function<void()> how_to_play)
    : QObject(&window), window_(window), how_to_play_(std::move(how_to_play)) {
  qApp->installEventFilter(this);
}

KeyboardCommands::~KeyboardCommands() { qApp->removeEventFilter(this); }

void KeyboardCommands::Run(KeyboardCommand command) {
  switch (command) {
    case KeyboardCommand::kNewGame:
      if (window_.lblStart->isEnabled()) emit window_.lblStart->clicked();
      break;
    case KeyboardCommand::kPause:
      if (window_.lblPause->isEnabled()) emit window_.lblPause->clicked();
      break;
    case KeyboardCommand::kCloseWindow: window_.close(); break;
    case KeyboardCommand::kHowToPlay:
      if (how_to_play_) how_to_play_();
      break;
    case KeyboardCommand::kNone: break;
  }
}

bool KeyboardCommands::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  if (!window_.Owns(static_cast<QWidget*>(watched))) return false;
  // A box or a menu of ours has the keyboard: its keys are its own.
  if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const KeyboardCommand command = CommandForKey(key->key(), key->modifiers());
  if (command == KeyboardCommand::kNone) return false;
  // A held P would pause and resume over and over: only the first press counts.
  if (!key->isAutoRepeat()) Run(command);
  return true;
}

void AddCommandItems(OptionsMenu& options, KeyboardCommands& commands, MainWindow& window) {
  QMenu& menu = options.menu();
  QAction* const first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
  // The keys are shown, not set as shortcuts: the keyboard commands handle them, whichever way is open.
  const auto add = [&](const char* text, const char* key, KeyboardCommand command) {
    auto* item = new QAction(QStringLiteral("%1\t%2").arg(QLatin1String(text), QLatin1String(key)), &menu);
    menu.insertAction(first, item);
    QObject::connect(item, &QAction::triggered, &commands, [&commands, command] { commands.Run(command); });
    return item;
  };
  QAction* new_game = add("&New game", "F2", KeyboardCommand::kNewGame);
  QAction* pause = add("P&ause", "P", KeyboardCommand::kPause);
  add("&How to play", "F1", KeyboardCommand::kHowToPlay);
  add("&Quit", "Ctrl+Q", KeyboardCommand::kCloseWindow);
  menu.insertSeparator(first);
  QObject::connect(&menu, &QMenu::aboutToShow, &commands, [&window, new_game, pause] {
    new_game->setEnabled(window.lblStart->isEnabled());
    pause->setEnabled(window.lblPause->isEnabled());
  });
}

void SetPanelTips(MainWindow& window) {
  window.lblStart->setToolTip(QStringLiteral("Starts a new game (F2 or Ctrl+N)"));
  window.lblPause->setToolTip(QStringLiteral("Holds the fall, or lets it go on (P or Pause)"));
  window.lblExit->setToolTip(QStringLiteral("Asks, then ends KavolenZ (Ctrl+Q closes at any time)"));
  const QString gravity = QStringLiteral("Gravity Gauge: every line fills it; full, gravity turns a quarter turn");
  window.lblG->setToolTip(gravity);
  window.shpG->setToolTip(gravity);
  const QString danger = QStringLiteral("Danger Gauge: full, a bomb falls and freezes the block it hits");
  window.lblD->setToolTip(danger);
  window.shpD->setToolTip(danger);
  for (FramedImage* arrow : window.imgG) {
    arrow->setToolTip(
        QStringLiteral("Where down is now: the arrow key pointing this way drops the pair, the opposite one swaps "
                       "it, the others move it"));
  }
  window.picNext->setToolTip(QStringLiteral("The next pair"));
}

}  // namespace kvz
