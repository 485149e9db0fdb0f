// The DrawTimer's start and stop, and the program's end by a signal: the close steps run exactly once.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <csignal>

#include "quit_signals.h"
#include "rig.h"

namespace kvz::test {
namespace {

TEST(DrawTimer, ZeroStopsItAndANewIntervalRestartsTheWait) {
  QtTimer timer;
  int ticks = 0;
  timer.OnTick([&] { ++ticks; });
  timer.SetInterval(0);
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(timer.Interval(), 0);

  timer.SetInterval(20);
  EXPECT_TRUE(timer.running());
  EXPECT_EQ(timer.Interval(), 20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));

  timer.SetInterval(0);
  EXPECT_FALSE(timer.running());
  const int stopped_at = ticks;
  QTest::qWait(60);
  EXPECT_EQ(ticks, stopped_at);
}

TEST(DrawTimer, SettingTheSameIntervalAgainPutsTheNextTickAFullIntervalAway) {
  QtTimer timer;
  QElapsedTimer since_reset;
  qint64 first_tick_after_reset = -1;
  timer.OnTick([&] {
    if (first_tick_after_reset < 0 && since_reset.isValid()) first_tick_after_reset = since_reset.elapsed();
  });
  timer.SetInterval(200);
  QTest::qWait(150);
  // Three quarters into the wait: without a restart the tick would come 50 ms from now.
  since_reset.start();
  timer.SetInterval(200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first_tick_after_reset >= 0; }, 2000));
  EXPECT_GE(first_tick_after_reset, 190);
}

class SignalEnd : public ::testing::TestWithParam<int> {};

TEST_P(SignalEnd, RunsTheCloseStepsExactlyOnce) {
  Rig rig;
  rig.life.Load();
  rig.window.show();
  int signalled = 0;
  QuitSignals quit_signals([&] {
    ++signalled;
    rig.window.EndOnce();
  });
  ASSERT_TRUE(quit_signals.installed());
  std::raise(GetParam());
  ASSERT_TRUE(QTest::qWaitFor([&] { return signalled == 1; }, 2000));
  EXPECT_EQ(rig.scores.saves, 1);
  ASSERT_FALSE(rig.music.log.empty());
  EXPECT_EQ(rig.music.log.back(), "music-stop");

  // A second signal, then the window's own close, repeat nothing.
  std::raise(GetParam());
  ASSERT_TRUE(QTest::qWaitFor([&] { return signalled == 2; }, 2000));
  rig.window.close();
  EXPECT_EQ(rig.scores.saves, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& case_info) {
                           switch (case_info.param) {
                             case SIGTERM: return std::string("SIGTERM");
                             case SIGINT: return std::string("SIGINT");
                             default: return std::string("SIGHUP");
                           }
                         });

}  // namespace
}  // namespace kvz::test
