// A MIDI player whose samples are pulled by whatever output plays them: the mixer's music hook, a test,
// or the build step that renders the songs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/midi_player.h"

namespace kvz {

// The largest song read: our songs are a few kilobytes, a long General MIDI file a few hundred.
inline constexpr std::size_t kMaxSongBytes = 4 * 1024 * 1024;

class RenderingPlayer : public MidiPlayer {
 public:
  // Makes the player ready to open songs, the first time only; true when it can play.
  virtual bool Prepare() = 0;
  // Whether a song is open (playing, paused or at its end): the device must stay open for it.
  virtual bool HasSong() const = 0;
  // Writes `frames` frames of interleaved 16-bit stereo at 44.1 kHz: the playing song, or silence.
  // Called on the audio thread; calls the end handler, outside any lock of the player's, once for each
  // time the song reached its end and started again.
  virtual void Render(std::int16_t* stereo, int frames) = 0;
};

}  // namespace kvz
