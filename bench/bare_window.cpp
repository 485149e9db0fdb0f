// The yardstick for the game's start-up: the smallest Qt 6 Widgets program that maps a window of the game's
// size with one line of text in it, so that Qt, the platform plugin and fontconfig are paid as the game pays
// them, and nothing else is.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Bare Qt window"));
  label.setWindowTitle(QStringLiteral("Bare Qt window"));
  label.setFixedSize(666, 511);
  label.show();
  return QApplication::exec();
}
