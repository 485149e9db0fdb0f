// What a game pad means to the game, free of any pad library: the commands it sends to the window, a
// held direction that repeats like a held key, and the left stick's dead zone.
#pragma once

#include <cstdint>
#include <vector>

namespace kvz {

// The four screen directions; each sends the code of its arrow key, so it acts as that arrow does
// under every gravity.
enum class PadDirection : std::uint8_t { kNone, kLeft, kUp, kRight, kDown };

// The arrow key code of a direction (37..40), 0 for none.
std::int16_t ArrowKeyCode(PadDirection direction);

struct PadCommand {
  enum class Kind : std::uint8_t {
    kKey,     // an arrow key press, `key` holds its code
    kStart,   // START: clicks S T A R T when enabled, else P A U S E when enabled
    kBack,    // BACK: clicks E X I T when enabled
    kAccept,  // A: Yes or OK in an open box
    kCancel,  // B: No or Cancel in an open box
  };
  Kind kind = Kind::kKey;
  std::int16_t key = 0;
  bool operator==(const PadCommand&) const = default;
};

// Where pad commands come from; the window polls it from its own timer, and from its event loop when the
// source's file descriptor wakes it.
class PadSource {
 public:
  virtual ~PadSource() = default;
  // Reads what happened since the last poll, at `now_ms` on a steady clock, and returns the commands
  // in the order the player gave them.
  virtual std::vector<PadCommand> Poll(std::int64_t now_ms) = 0;
  // How long the window may wait before the next poll; kUntilWoken: until `wake_fd` is readable.
  static constexpr int kUntilWoken = -1;
  virtual int PollDelayMs(std::int64_t now_ms) const = 0;
  // A file descriptor that becomes readable when a poll is due again (a pad may have been plugged in);
  // -1 when there is none, and PollDelayMs never answers kUntilWoken.
  virtual int wake_fd() const = 0;
  // Controllers now connected.
  virtual int connected() const = 0;
};

// A held direction repeats as a held key does on a desktop: the first repeat 250 ms after the push,
// then every 50 ms. A late poll sends one repeat, never a burst.
class DirectionRepeat {
 public:
  static constexpr std::int64_t kFirstRepeatMs = 250;
  static constexpr std::int64_t kRepeatMs = 50;

  // A new push: returns the key code to send now (0 for kNone, which only releases).
  std::int16_t Push(PadDirection direction, std::int64_t now_ms);
  // The direction is no longer held; another held one takes over without a new push.
  void Release(PadDirection direction, PadDirection still_held, std::int64_t now_ms);
  // The repeat due at `now_ms`, or 0.
  std::int16_t Due(std::int64_t now_ms);
  // Milliseconds until the next repeat, or -1 when nothing is held.
  std::int64_t UntilNext(std::int64_t now_ms) const;
  PadDirection held() const { return held_; }

 private:
  PadDirection held_ = PadDirection::kNone;
  std::int64_t next_ms_ = 0;
};

// The left stick as a direction, with a dead zone and hysteresis: a direction is pushed when its axis
// passes half of full scale and held until the stick comes back within a quarter, so a resting or
// trembling stick sends nothing and one push sends one press. Axes run -32768..32767, y positive down.
class StickDirection {
 public:
  static constexpr int kPushAt = 16384;
  static constexpr int kReleaseAt = 8192;
  // The direction after the stick moved to (x, y).
  PadDirection Update(int x, int y);
  PadDirection held() const { return held_; }

 private:
  PadDirection held_ = PadDirection::kNone;
};

}  // namespace kvz
