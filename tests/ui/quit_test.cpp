// The DrawTimer's start and stop, and the program closed by a signal: the close steps run exactly once,
// after a box that was open has been answered.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <csignal>
#include <vector>

#include "rig.h"
#include "termination_signals.h"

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

class SignalClose : public ::testing::TestWithParam<int> {};

TEST_P(SignalClose, RunsTheCloseStepsExactlyOnceAndExitsWithTheSignalsStatus) {
  Rig rig;
  rig.life.Load();
  rig.window.show();
  int signalled = 0;
  std::vector<int> exits;
  TerminationSignals termination_signals([&](int signal) {
    ++signalled;
    rig.window.CloseFromOutside([&exits, signal] { exits.push_back(128 + signal); });
  });
  ASSERT_TRUE(termination_signals.installed());
  ASSERT_TRUE(QTest::qWaitFor([&] { return termination_signals.listening(); }, 2000));
  std::raise(GetParam());
  ASSERT_TRUE(QTest::qWaitFor([&] { return signalled == 1; }, 2000));
  EXPECT_EQ(rig.scores.saves, 1);
  ASSERT_FALSE(rig.music.log.empty());
  EXPECT_EQ(rig.music.log.back(), "music-stop");
  EXPECT_EQ(exits, std::vector<int>{128 + GetParam()});

  // A second signal, then the window's own close, repeat nothing.
  std::raise(GetParam());
  ASSERT_TRUE(QTest::qWaitFor([&] { return signalled == 2; }, 2000));
  rig.window.close();
  EXPECT_EQ(rig.scores.saves, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalClose, ::testing::Values(SIGTERM, SIGINT, SIGHUP), [](const auto& case_info) {
  switch (case_info.param) {
    case SIGTERM: return std::string("SIGTERM");
    case SIGINT: return std::string("SIGINT");
    default: return std::string("SIGHUP");
  }
});

// A desktop logout sends SIGTERM or SIGHUP while the name entry may be open.
struct NameEntryCase {
  const char* what;
  const char* typed;  // replaces the default text; null: nothing typed
  const char* recorded;
};

TEST(SignalDuringNameEntry, AnswersTheBoxAsEnterWouldRecordsTheScoreThenRunsTheCloseStepsOnce) {
  for (const NameEntryCase& c : {NameEntryCase{"typed", "Zed", "Zed"}, NameEntryCase{"nothing typed", nullptr, "ABC"},
                                 NameEntryCase{"emptied", "", "   "}}) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.life.Load();
    rig.window.show();
    std::vector<int> exits;
    TerminationSignals termination_signals(
        [&](int signal) { rig.window.CloseFromOutside([&exits, signal] { exits.push_back(128 + signal); }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return termination_signals.listening(); }, 2000));
    rig.state.Points = 900;  // above the stored 500
    bool answered = false;
    WhenModalOpens([&](QWidget* box) {
      auto* line = box->findChild<QLineEdit*>();
      ASSERT_NE(line, nullptr);
      if (c.typed != nullptr) {
        line->selectAll();
        if (*c.typed == '\0')
          QTest::keyClick(line, Qt::Key_Backspace);
        else
          QTest::keyClicks(line, QString::fromLatin1(c.typed));
      }
      answered = true;
      std::raise(SIGTERM);
      // Should the signal leave the box open, it is cancelled later, so the test fails instead of hanging.
      QTimer::singleShot(2000, box, [box] { static_cast<QDialog*>(box)->reject(); });
    });
    rig.life.GameOver();
    ASSERT_TRUE(answered);
    // The game over finished with the new record, saved once at its end, after the entry.
    EXPECT_EQ(rig.state.HighPoint, 900);
    EXPECT_EQ(rig.state.HighName, c.recorded);
    EXPECT_EQ(rig.scores.saves, 1);
    EXPECT_EQ(rig.scores.stored_point, 900);
    EXPECT_TRUE(rig.window.lblStart->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exits.empty(); }, 2000));
    EXPECT_EQ(exits, std::vector<int>{128 + SIGTERM});
    // Then the close steps ran once, with their own save.
    EXPECT_EQ(rig.scores.saves, 2);
    EXPECT_EQ(rig.scores.stored_point, 900);
    EXPECT_EQ(rig.scores.stored_name, c.recorded);
  }
}

TEST(SignalDuringSure, AnswersNoAndRunsTheCloseStepsOnce) {
  Rig rig;
  rig.life.Load();
  rig.window.show();
  std::vector<int> exits;
  TerminationSignals termination_signals(
      [&](int signal) { rig.window.CloseFromOutside([&exits, signal] { exits.push_back(128 + signal); }); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return termination_signals.listening(); }, 2000));
  WhenModalOpens([](QWidget* box) {
    std::raise(SIGHUP);
    QTimer::singleShot(2000, box, [box] { static_cast<QDialog*>(box)->reject(); });
  });
  rig.Click(rig.window.lblExit);
  EXPECT_EQ(rig.quits, 0) << "the box was answered No";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !exits.empty(); }, 2000));
  EXPECT_EQ(exits, std::vector<int>{128 + SIGHUP});
  EXPECT_EQ(rig.scores.saves, 1);
}

}  // namespace
}  // namespace kvz::test
