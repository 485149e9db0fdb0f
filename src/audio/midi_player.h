// A MIDI player's commands and positions, as the song player, the song renderer and the tests use them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kvz {

class MidiPlayer {
 public:
  virtual ~MidiPlayer() = default;
  // Opens the song at `path`, closing any open one, ready to play from its start; false when it cannot.
  virtual bool Open(const std::string& path) = 0;
  // Plays the open song on from where it stands; nothing when nothing is open.
  virtual void Play() = 0;
  // Holds the song where it stands; harmless when nothing is open or it is not playing.
  virtual void Pause() = 0;
  // Closes the open song; harmless when nothing is open.
  virtual void Close() = 0;
  // Where playing stands, in the player's own unit; equal to Length() once the song has played to its
  // end, unless the player has already started it again by itself.
  virtual std::int32_t Position() const = 0;
  // The length of the open song; 0 when nothing is open.
  virtual std::int32_t Length() const = 0;
  // The first position of the open song.
  virtual std::int32_t Start() const = 0;
  // Moves to `position`; the next Play starts there.
  virtual void Seek(std::int32_t position) = 0;
  // Called once, possibly on another thread, each time a playing song reaches its end.
  virtual void SetEndHandler(std::function<void()> on_end) = 0;
};

}  // namespace kvz
