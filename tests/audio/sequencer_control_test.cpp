// The music control's Tag rules over a fake player whose position the test sets.
#include "audio/sequencer_control.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kvz {
namespace {

// Every command the control sends is kept as one string in `calls`, so the tests compare exact
// order. The tests set `position`, `length` and `start` directly to put the song where they need
// it.
class FakePlayer final : public MidiPlayer {
 public:
  bool Open(const std::string& path) override {
    calls.push_back("open " + path);
    // Only the name "missing.mid" fails to open. That leaves the player closed for the test of a
    // song that cannot open.
    is_open = path != "missing.mid";
    position = 0;
    return is_open;
  }
  void Play() override { calls.push_back("play"); }
  void Pause() override { calls.push_back("pause"); }
  void Close() override {
    calls.push_back("close");
    is_open = false;
  }
  // While the player is closed, both Position and Length read 0, whatever the fields hold.
  std::int32_t Position() const override { return is_open ? position : 0; }
  std::int32_t Length() const override { return is_open ? length : 0; }
  std::int32_t Start() const override { return start; }
  void Seek(std::int32_t to) override {
    calls.push_back("seek " + std::to_string(to));
    position = to;
  }
  // Calling `on_end` before the control has set a handler would throw std::bad_function_call,
  // since an empty std::function is being called.
  void SetEndHandler(std::function<void()> handler) override { on_end = std::move(handler); }

  // The song plays to its end: the position meets the length and the player says so.
  void PlayToEnd() {
    position = length;
    on_end();
  }

  std::vector<std::string> calls;
  std::function<void()> on_end;
  bool is_open = false;
  std::int32_t position = 0;
  std::int32_t length = 1920;
  std::int32_t start = 0;
};

class SequencerControlTest : public ::testing::Test {
 protected:
  // Reports wait in a queue, as queued calls wait for the window's event loop.
  void DeliverReports() {
    // The loop runs until the queue is empty, so a report queued while another runs is delivered
    // in the same call.
    while (!queued_.empty()) {
      // The report is moved out and popped before it runs, so one that pushes a new report does
      // not disturb the element being run.
      auto report = std::move(queued_.front());
      queued_.pop_front();
      report();
    }
  }
  // Returns the commands recorded since the last take and leaves the list empty, so each check
  // sees only the newest commands.
  std::vector<std::string> TakeCalls() { return std::exchange(player_.calls, {}); }

  FakePlayer player_;
  std::deque<std::function<void()>> queued_;
  // Declared after `player_` and `queued_`, so both are built before the control and destroyed
  // after it. The posting callback only queues each call, so reports wait until DeliverReports.
  SequencerControl control_{player_, [this](std::function<void()> call) { queued_.push_back(std::move(call)); }};
};

TEST_F(SequencerControlTest, StartsWithTagStartAndOpensThenPlaysWithTheOpeningReportAbsorbed) {
  EXPECT_EQ(control_.Tag(), "start");
  control_.StartMusic("/g/Latin5.mid");
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"open /g/Latin5.mid", "play"}));
  EXPECT_EQ(control_.Tag(), "start");
  ASSERT_EQ(queued_.size(), 1U) << "opening yields one report";
  DeliverReports();
  EXPECT_EQ(control_.Tag(), "");
  EXPECT_TRUE(TakeCalls().empty()) << "the opening's report starts nothing";
}

TEST_F(SequencerControlTest, ASongAtItsEndIsRewoundToItsStartAndPlayedAgain) {
  // A start of 7, not 0, shows that the rewind seeks to the player's Start rather than to zero.
  player_.start = 7;
  control_.StartMusic("song.mid");
  DeliverReports();
  // Drops the open and play commands, so the check below sees only what the end report caused.
  TakeCalls();
  player_.PlayToEnd();
  ASSERT_EQ(queued_.size(), 1U);
  EXPECT_TRUE(player_.calls.empty()) << "nothing happens before the report is handled";
  DeliverReports();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"seek 7", "play"}));
  EXPECT_EQ(control_.Tag(), "");
}

TEST_F(SequencerControlTest, AReportBeforeTheEndPlaysOnWithoutRewinding) {
  control_.StartMusic("song.mid");
  DeliverReports();
  TakeCalls();
  // Position 600 is below the length of 1920, so Done is expected to play on with no seek.
  player_.position = 600;
  // Calls Done directly, as a delivered report would.
  control_.Done();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"play"}));
  EXPECT_EQ(player_.position, 600);
}

TEST_F(SequencerControlTest, StoppingPausesThenClosesAndItsReportOnlyClearsTheTag) {
  control_.StartMusic("song.mid");
  DeliverReports();
  TakeCalls();
  control_.StopMusic();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"pause", "close"}));
  EXPECT_EQ(control_.Tag(), "close");
  ASSERT_EQ(queued_.size(), 1U) << "stopping yields one report";
  DeliverReports();
  EXPECT_EQ(control_.Tag(), "");
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(SequencerControlTest, AnEndReportStillQueuedAtTheStopIsAbsorbedByClose) {
  control_.StartMusic("song.mid");
  DeliverReports();
  player_.PlayToEnd();
  // Two reports now wait: the end's report from PlayToEnd, then the stop's.
  control_.StopMusic();
  TakeCalls();
  // The end's report finds "close"; the stop's report then finds nothing open to play.
  DeliverReports();
  EXPECT_EQ(control_.Tag(), "");
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(queued_.empty());
}

TEST_F(SequencerControlTest, StoppingWithNothingOpenIsHarmless) {
  control_.StopMusic();
  // A second stop with nothing open still sends pause and close, giving four commands in all.
  control_.StopMusic();
  DeliverReports();
  EXPECT_EQ(control_.Tag(), "");
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"pause", "close", "pause", "close"}));
}

TEST_F(SequencerControlTest, ASongThatCannotOpenStaysSilentAndNoReportFeedsAnother) {
  control_.StartMusic("missing.mid");
  DeliverReports();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"open missing.mid"}));
  // A stray report with an empty Tag plays nothing and raises no further report.
  control_.Done();
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(queued_.empty());
}

TEST_F(SequencerControlTest, ManyGamesInARowRepeatTheSameCommandsAndLeaveTheTagEmpty) {
  // Start is 0 here, so each of the three ends adds "seek 0" and "play" between the opening pair
  // and the closing pair.
  const std::vector<std::string> one_game{"open g.mid", "play",   "seek 0", "play",  "seek 0",
                                          "play",       "seek 0", "play",   "pause", "close"};
  for (int game = 0; game < 5; ++game) {
    control_.StartMusic("g.mid");
    DeliverReports();
    for (int loop = 0; loop < 3; ++loop) {
      player_.PlayToEnd();
      DeliverReports();
    }
    control_.StopMusic();
    DeliverReports();
    EXPECT_EQ(TakeCalls(), one_game) << "game " << game;
    EXPECT_EQ(control_.Tag(), "") << "game " << game;
  }
}

TEST_F(SequencerControlTest, AReportQueuedBeforeTheControlIsGoneDoesNothing) {
  std::deque<std::function<void()>> queued;
  FakePlayer player;
  {
    SequencerControl control(player, [&](std::function<void()> call) { queued.push_back(std::move(call)); });
    control.StartMusic("song.mid");
  }
  ASSERT_EQ(queued.size(), 1U);
  player.calls.clear();
  // Runs the report after its control is gone; no command may reach the player.
  queued.front()();
  EXPECT_TRUE(player.calls.empty());
}

}  // namespace
}  // namespace kvz
