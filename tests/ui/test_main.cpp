// Runs the window tests on Qt's offscreen platform unless a display is asked for.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // gtest_discover_tests runs this binary at build time without the tests' environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KavolenZ"));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
