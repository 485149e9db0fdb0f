// The options menu. None of its shortcuts is a game key, so the rules never see them.
#include "options_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

#include "audio_switches.h"
#include "game_pauser.h"
#include "main_window.h"
#include "menu_request.h"
#include "qt_ports.h"
#include "support_site.h"
#include "window_scale.h"

namespace kvz {

OptionsMenu::OptionsMenu(MainWindow& window, const OptionTargets& targets, const Settings& settings,
                         std::function<void(const SettingsEdit&)> changed)
    : QObject(&window), window_(window), targets_(targets), settings_(settings), changed_(std::move(changed)) {
  menu_ = new QMenu(&window);
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const Option& option = kOptions[i];
    if (!option.IsOnOff() || option.menu_label.empty()) continue;
    const QString label = QString::fromUtf8(option.menu_label.data(), static_cast<qsizetype>(option.menu_label.size()));
    const QString keys =
        QString::fromLatin1(option.menu_shortcut.data(), static_cast<qsizetype>(option.menu_shortcut.size()));
    on_off_[i] = Checkable(label, settings.*option.on_off, QKeySequence::fromString(keys, QKeySequence::PortableText));
    connect(on_off_[i], &QAction::toggled, this,
            [this, member = option.on_off, live = LiveSwitch(option.on_off)](bool on) {
              if (live) live(on);
              Change([member, on](Settings& s) { s.*member = on; });
            });
  }

  QMenu* sizes = menu_->addMenu(QStringLiteral("Window &size"));
  sizes_menu_ = sizes;
  auto* group = new QActionGroup(this);
  for (int factor = Settings::kMinScale; factor <= Settings::kMaxScale; ++factor) {
    QAction* item = sizes->addAction(QStringLiteral("×&%1").arg(factor));
    item->setCheckable(true);
    item->setChecked(factor == settings.scale);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, factor] {
      targets_.scale.Set(factor);
      Change([factor](Settings& s) { s.scale = factor; });
    });
    sizes_[factor - Settings::kMinScale] = item;
  }
  sizes->addSeparator();
  full_screen_ = sizes->addAction(QStringLiteral("&Full screen"));
  full_screen_->setCheckable(true);
  full_screen_->setShortcut(QKeySequence(Qt::Key_F11));
  window_.addAction(full_screen_);
  // Toggles what is in force: Esc may have left the full screen since the item was last checked.
  connect(full_screen_, &QAction::triggered, this, [this] {
    targets_.scale.SetFullScreen(!targets_.scale.full_screen());
    full_screen_->setChecked(targets_.scale.full_screen());
  });
  connect(menu_, &QMenu::aboutToShow, this, [this] { Refresh(); });
  // Opened from the keyboard, the submenu starts on the size in force.
  connect(sizes_menu_, &QMenu::aboutToShow, this, [this] {
    if (!targets_.scale.full_screen()) sizes_menu_->setActiveAction(size(targets_.scale.factor()));
  });

  about_separator_ = menu_->addSeparator();
  about_ = menu_->addAction(QStringLiteral("&About KavolenZ"));
  connect(about_, &QAction::triggered, this, [this] { ShowAbout(); });

  qApp->installEventFilter(this);
}

OptionsMenu::~OptionsMenu() { qApp->removeEventFilter(this); }

QAction* OptionsMenu::Checkable(const QString& text, bool checked, const QKeySequence& shortcut) {
  QAction* item = menu_->addAction(text);
  item->setCheckable(true);
  item->setChecked(checked);
  if (!shortcut.isEmpty()) {
    item->setShortcut(shortcut);
    // Added to the window too, so the shortcut works while the menu is closed.
    window_.addAction(item);
  }
  return item;
}

std::function<void(bool)> OptionsMenu::LiveSwitch(bool Settings::*member) {
  if (member == &Settings::music) return [this](bool on) { targets_.music.SetOn(on); };
  if (member == &Settings::effects) return [this](bool on) { targets_.effects.SetOn(on); };
  return {};
}

QAction* OptionsMenu::AddItem(const QString& text, std::function<void()> triggered, const QKeySequence& shortcut) {
  auto* item = new QAction(text, menu_);
  menu_->insertAction(about_separator_, item);
  if (!shortcut.isEmpty()) {
    item->setShortcut(shortcut);
    window_.addAction(item);
  }
  connect(item, &QAction::triggered, this, [triggered = std::move(triggered)] { triggered(); });
  return item;
}

void OptionsMenu::Change(const SettingsEdit& edit) {
  const Settings before = settings_;
  edit(settings_);
  if (settings_ != before && changed_) changed_(edit);
}

void OptionsMenu::Open(QPoint global) { menu_->popup(global); }

void OptionsMenu::Refresh() {
  const WindowScale& scale = targets_.scale;
  for (int factor = Settings::kMinScale; factor <= Settings::kMaxScale; ++factor) {
    QAction* item = sizes_[factor - Settings::kMinScale];
    // The size in force stays marked even where it does not fit (a larger window set elsewhere).
    item->setChecked(factor == scale.factor() && !scale.full_screen());
    item->setEnabled(factor == scale.factor() || scale.Offered(factor));
  }
  full_screen_->setChecked(scale.full_screen());
  // The menu's text as large as the window's own.
  QFont font = QApplication::font(menu_);
  font.setPointSizeF(font.pointSizeF() * scale.shown_factor());
  menu_->setFont(font);
  sizes_menu_->setFont(font);
}

void OptionsMenu::ShowAbout() {
  const QString mail = QString::fromLatin1(kSupportMail);
  const QString web = QString::fromLatin1(kSupportWeb);
  const QString text =
      QStringLiteral("KavolenZ %1<br><br>E-Mail: <a href=\"mailto:%2\">%2</a><br><a href=\"%3\">%3</a>")
          .arg(QStringLiteral(KVZ_VERSION), mail.toHtmlEscaped(), web.toHtmlEscaped());
  QMessageBox box(QMessageBox::Information, QStringLiteral("About KavolenZ"), text, QMessageBox::Ok, &window_);
  box.setTextFormat(Qt::RichText);
  box.setTextInteractionFlags(Qt::TextBrowserInteraction);
  // The addresses open in the desktop's mail program and browser.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setOpenExternalLinks(false);
    connect(label, &QLabel::linkActivated, &box, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
  }
  QFont font = box.font();
  font.setPointSizeF(font.pointSizeF() * targets_.scale.shown_factor());
  box.setFont(font);
  if (targets_.pauser != nullptr) targets_.pauser->HoldWhileShown(box);
  box.exec();
}

void OptionsMenu::PauseIfPlaying() {
  // Deactivated by one of the game's own boxes is not the player going elsewhere.
  const QWidget* now_active = QApplication::activeWindow();
  if (now_active != nullptr && now_active != &window_) return;
  // The PAUSE click itself, and only for a running game: a paused one stays paused.
  if (window_.lblPause->isEnabled() && targets_.timer.running()) emit window_.lblPause->clicked();
}

bool OptionsMenu::eventFilter(QObject* watched, QEvent* event) {
  // A right click anywhere, or the keyboard's own menu request.
  if (const std::optional<QPoint> at = MenuRequested(window_, watched, event)) {
    Open(*at);
    return true;
  }
  if (event->type() == QEvent::WindowDeactivate && watched == &window_ && settings_.pause_on_focus_loss)
    PauseIfPlaying();
  return false;
}

}  // namespace kvz
