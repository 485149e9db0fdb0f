// A window or menu of ours holds a running game paused while it is open, and leaves every other game alone.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "game_pauser.h"
#include "rig.h"

namespace kvz::test {
namespace {

// Each test gets a rig, a pauser on its window and timer, and two plain widgets to show and hide.
class Pauser : public ::testing::Test {
 protected:
  bool Running() const { return rig.qt.timer.running(); }
  // A pause is recognised by two things together: a saved interval and a stopped timer.
  bool PausedByPause() const { return rig.state.SavedInterval != 0 && !rig.qt.timer.running(); }

  Rig rig;
  GamePauser pauser{rig.window, rig.qt.timer};
  QWidget first;
  QWidget second;
};

TEST_F(Pauser, AWindowShownPausesARunningGameAndHidingItResumesIt) {
  rig.Click(rig.window.lblStart);
  ASSERT_TRUE(Running());
  pauser.HoldWhileShown(first);
  first.show();
  EXPECT_TRUE(PausedByPause()) << "the P A U S E click itself saves the interval";
  first.hide();
  EXPECT_TRUE(Running());
  // Resuming puts the saved interval back into the timer, which leaves 0 saved.
  EXPECT_EQ(rig.state.SavedInterval, 0);
  // Shown again, the same widget holds again.
  first.show();
  EXPECT_TRUE(PausedByPause());
  first.hide();
  EXPECT_TRUE(Running());
}

TEST_F(Pauser, HoldsNestAndTheLastOneToCloseResumes) {
  rig.Click(rig.window.lblStart);
  pauser.HoldWhileShown(first);
  pauser.HoldWhileShown(second);
  first.show();
  second.show();
  // While the second widget is still shown its hold keeps the game paused.
  first.hide();
  EXPECT_TRUE(PausedByPause());
  second.hide();
  EXPECT_TRUE(Running());
}

// The hold finds the game already paused, so the release must not click P A U S E to resume it.
TEST_F(Pauser, AGameThePlayerPausedStaysPaused) {
  rig.Click(rig.window.lblStart);
  rig.Click(rig.window.lblPause);
  pauser.HoldWhileShown(first);
  first.show();
  first.hide();
  EXPECT_TRUE(PausedByPause());
}

// The hold paused the game and the player resumed it; the release must not toggle it back into a
// pause.
TEST_F(Pauser, AGameThePlayerResumedMeanwhileIsNotPausedAgain) {
  rig.Click(rig.window.lblStart);
  pauser.Hold();
  rig.Click(rig.window.lblPause);
  ASSERT_TRUE(Running());
  pauser.Release();
  EXPECT_TRUE(Running());
}

// With no game running, a hold and a release must touch neither the timer nor the buttons.
TEST_F(Pauser, OutsideAGameNothingIsClicked) {
  pauser.Hold();
  pauser.Release();
  EXPECT_FALSE(rig.qt.timer.running());
  EXPECT_EQ(rig.state.SavedInterval, 0);
  EXPECT_TRUE(rig.window.lblStart->isEnabled());
}

TEST_F(Pauser, AWindowDestroyedWhileShownReleasesItsHold) {
  rig.Click(rig.window.lblStart);
  auto shown = std::make_unique<QWidget>();
  pauser.HoldWhileShown(*shown);
  shown->show();
  ASSERT_TRUE(PausedByPause());
  shown.reset();
  EXPECT_TRUE(Running());
  // Destroying the shown widget counts as hiding it, so no hold is left behind.
  EXPECT_EQ(pauser.holds(), 0);
}

TEST_F(Pauser, AWidgetAlreadyShownHoldsAtOnce) {
  rig.Click(rig.window.lblStart);
  first.show();
  // The widget is visible before it is registered, so registering it takes the hold at once.
  pauser.HoldWhileShown(first);
  EXPECT_TRUE(PausedByPause());
  first.hide();
  EXPECT_TRUE(Running());
}

}  // namespace
}  // namespace kvz::test
