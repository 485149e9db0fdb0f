// The game's random generator: xoshiro256** reseeded from a time-of-day source at every spawn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "ports.h"

namespace kvz {

class ClockRandom final : public Random {
 public:
  // `time_of_day` gives microseconds since midnight; the window passes the real clock, tests a fake one.
  explicit ClockRandom(std::function<std::uint64_t()> time_of_day);

  void Reseed() override;
  double Draw() override;

 private:
  std::uint64_t Next();

  std::function<std::uint64_t()> time_of_day_;
  std::array<std::uint64_t, 4> state_{};
  std::uint64_t reseeds_ = 0;
};

}  // namespace kvz
