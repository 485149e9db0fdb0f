// xoshiro256** with splitmix64 seeding; reseeds mix in the previous state and a counter.
#include "clock_random.h"

#include <utility>

namespace kvz {
namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

constexpr std::uint64_t SplitMix(std::uint64_t& seed) {
  seed += kGolden;
  std::uint64_t z = seed;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

ClockRandom::ClockRandom(std::function<std::uint64_t()> time_of_day) : time_of_day_(std::move(time_of_day)) {
  Reseed();
}

void ClockRandom::Reseed() {
  // The two spawns at the start of a game come in the same microsecond, and a clock can stand still
  // between ticks. Seeding from the time alone would then replay the same kinds; mixing in a counter of
  // reseeds and the state reached so far makes every reseed start a fresh sequence.
  ++reseeds_;
  std::uint64_t seed = time_of_day_() ^ Rotl(reseeds_ * kGolden, 17);
  for (std::uint64_t& word : state_) word ^= SplitMix(seed);
  // xoshiro must never sit in the all-zero state.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = kGolden;
}

std::uint64_t ClockRandom::Next() {
  const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

double ClockRandom::Draw() {
  // The top 53 bits give every double of the form k / 2^53, so the value stays below 1.
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

}  // namespace kvz
