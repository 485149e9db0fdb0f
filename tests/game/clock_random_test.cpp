// The real generator: fresh sequences from equal clock readings, range and rough uniformity.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "clock_random.h"

namespace kvz {
namespace {

std::vector<double> Take(ClockRandom& random, int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(random.Draw());
  return values;
}

TEST(ClockRandom, TwoReseedsAtTheSameTimeStartDifferentSequences) {
  ClockRandom random([] { return std::uint64_t{43'200'000'000}; });  // the clock stands still at noon
  random.Reseed();
  const std::vector<double> first = Take(random, 8);
  random.Reseed();
  const std::vector<double> second = Take(random, 8);
  EXPECT_NE(first, second);
}

TEST(ClockRandom, SameClockReadingsInTheSameOrderRepeatTheSequence) {
  // Nothing but the clock and the history of calls feeds it, so a replay gives the same kinds.
  std::uint64_t now = 1000;
  auto clock = [&now] { return now; };
  ClockRandom a(clock);
  ClockRandom b(clock);
  a.Reseed();
  b.Reseed();
  EXPECT_EQ(Take(a, 5), Take(b, 5));
  now = 2000;
  a.Reseed();
  const std::vector<double> after_new_time = Take(a, 5);
  now = 1000;
  b.Reseed();
  EXPECT_NE(Take(b, 5), after_new_time) << "the time of day does change the sequence";
}

TEST(ClockRandom, DrawsStayInTheUnitIntervalAndFillSevenBinsEvenly) {
  std::uint64_t now = 0;
  ClockRandom random([&now] { return now += 200'000; });
  constexpr int kDraws = 70'000;
  std::array<int, 7> bins{};
  for (int i = 0; i < kDraws; ++i) {
    if (i % 100 == 0) random.Reseed();  // reseeded as often as the game does between pairs
    const double r = random.Draw();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    ++bins[static_cast<std::size_t>(r * 7)];
  }
  // 10000 expected per bin; a fair generator stays within 4 % (about four standard deviations).
  for (std::size_t bin = 0; bin < bins.size(); ++bin) {
    EXPECT_GT(bins[bin], 9'600) << "bin " << bin;
    EXPECT_LT(bins[bin], 10'400) << "bin " << bin;
  }
}

}  // namespace
}  // namespace kvz
