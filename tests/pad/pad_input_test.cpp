// A held direction repeats like a held key, on an injected clock; the stick's dead zone and hysteresis.
#include <gtest/gtest.h>

#include <vector>

#include "pad_input.h"

namespace kvz {
namespace {

// The key codes sent when polled at each of `times` while `direction` is held from 0 ms.
std::vector<std::int64_t> SendTimes(const std::vector<std::int64_t>& times) {
  DirectionRepeat repeat;
  std::vector<std::int64_t> sent;
  if (repeat.Push(PadDirection::kRight, 0) == 39) sent.push_back(0);
  for (const std::int64_t now : times)
    if (repeat.Due(now) == 39) sent.push_back(now);
  return sent;
}

TEST(DirectionRepeat, FirstRepeatAfter250MsThenEvery50Ms) {
  std::vector<std::int64_t> every_ms;
  for (std::int64_t t = 1; t <= 400; ++t) every_ms.push_back(t);
  EXPECT_EQ(SendTimes(every_ms), (std::vector<std::int64_t>{0, 250, 300, 350, 400}));
}

TEST(DirectionRepeat, ALatePollSendsOneRepeatAndNoBurst) {
  EXPECT_EQ(SendTimes({100, 249, 600, 610, 650, 700}), (std::vector<std::int64_t>{0, 600, 650, 700}));
}

TEST(DirectionRepeat, ReleaseStopsTheRepeatAndAnotherHeldDirectionTakesOverWithoutAPush) {
  DirectionRepeat repeat;
  EXPECT_EQ(repeat.Push(PadDirection::kLeft, 0), 37);
  EXPECT_EQ(repeat.Push(PadDirection::kDown, 100), 40);  // a second push: the newest wins
  EXPECT_EQ(repeat.Due(349), 0);
  EXPECT_EQ(repeat.Due(350), 40);
  // Releasing one that is not repeating changes nothing.
  repeat.Release(PadDirection::kLeft, PadDirection::kDown, 360);
  EXPECT_EQ(repeat.Due(400), 40);
  // Down let go while Left is still held: Left repeats after the first delay, with no press now.
  repeat.Release(PadDirection::kDown, PadDirection::kLeft, 410);
  EXPECT_EQ(repeat.Due(450), 0);
  EXPECT_EQ(repeat.UntilNext(450), 210);
  EXPECT_EQ(repeat.Due(660), 37);
  repeat.Release(PadDirection::kLeft, PadDirection::kNone, 670);
  EXPECT_EQ(repeat.Due(10'000), 0);
  EXPECT_EQ(repeat.UntilNext(10'000), -1);
}

struct StickCase {
  int x, y;
  PadDirection expected;
};

// One stick path: each position after the one before.
TEST(StickDirection, PushesPastHalfAndHoldsUntilBackWithinAQuarter) {
  StickDirection stick;
  const std::vector<StickCase> path = {
      {0, 0, PadDirection::kNone},      {3000, -2000, PadDirection::kNone},    // resting, trembling
      {16383, 0, PadDirection::kNone},  {16384, 0, PadDirection::kRight},      // past half: pushed
      {9000, 0, PadDirection::kRight},  {8191, 0, PadDirection::kNone},        // held to a quarter
      {-32768, 0, PadDirection::kLeft}, {-20000, 30000, PadDirection::kDown},  // the larger axis wins
      {0, -32768, PadDirection::kUp},   {12000, -9000, PadDirection::kUp},     // no new push inside
      {0, 0, PadDirection::kNone},
  };
  for (const StickCase& c : path) EXPECT_EQ(stick.Update(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(ArrowKeyCode, EachDirectionSendsItsArrow) {
  EXPECT_EQ(ArrowKeyCode(PadDirection::kLeft), 37);
  EXPECT_EQ(ArrowKeyCode(PadDirection::kUp), 38);
  EXPECT_EQ(ArrowKeyCode(PadDirection::kRight), 39);
  EXPECT_EQ(ArrowKeyCode(PadDirection::kDown), 40);
  EXPECT_EQ(ArrowKeyCode(PadDirection::kNone), 0);
}

}  // namespace
}  // namespace kvz
