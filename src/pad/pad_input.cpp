// Direction repeat and the stick's dead zone.
#include "pad_input.h"

#include <algorithm>
#include <cstdlib>

#include "key_codes.h"

namespace kvz {

std::int16_t ArrowKeyCode(PadDirection direction) {
  switch (direction) {
    case PadDirection::kLeft: return keys::kLeft;
    case PadDirection::kUp: return keys::kUp;
    case PadDirection::kRight: return keys::kRight;
    case PadDirection::kDown: return keys::kDown;
    case PadDirection::kNone: break;
  }
  return keys::kNone;
}

std::int16_t DirectionRepeat::Push(PadDirection direction, std::int64_t now_ms) {
  held_ = direction;
  next_ms_ = now_ms + kFirstRepeatMs;
  return ArrowKeyCode(direction);
}

void DirectionRepeat::Release(PadDirection direction, PadDirection still_held, std::int64_t now_ms) {
  if (direction != held_) return;
  held_ = still_held;
  next_ms_ = now_ms + kFirstRepeatMs;
}

std::int16_t DirectionRepeat::Due(std::int64_t now_ms) {
  if (held_ == PadDirection::kNone || now_ms < next_ms_) return 0;
  next_ms_ += kRepeatMs;
  // A poll that comes late skips the repeats it missed rather than sending them all at once.
  if (next_ms_ <= now_ms) next_ms_ = now_ms + kRepeatMs;
  return ArrowKeyCode(held_);
}

std::int64_t DirectionRepeat::UntilNext(std::int64_t now_ms) const {
  if (held_ == PadDirection::kNone) return -1;
  return std::max<std::int64_t>(0, next_ms_ - now_ms);
}

PadDirection StickDirection::Update(int x, int y) {
  const int ax = std::abs(x);
  const int ay = std::abs(y);
  // Held until the stick is back near the middle; a turn to another direction pushes that one.
  if (held_ != PadDirection::kNone && std::max(ax, ay) < kReleaseAt) held_ = PadDirection::kNone;
  if (std::max(ax, ay) >= kPushAt) {
    held_ = ax >= ay ? (x < 0 ? PadDirection::kLeft : PadDirection::kRight)
                     : (y < 0 ? PadDirection::kUp : PadDirection::kDown);
  }
  return held_;
}

}  // namespace kvz
