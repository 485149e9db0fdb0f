// A MIDI player on libfluidsynth, rendered on demand into whatever output pulls its samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "audio/rendering_player.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace kvz {

// Positions and lengths are MIDI ticks of the open song, its start is tick 0. Nothing runs by itself:
// the song advances only as Render is called (by the mixer's music hook, or by a test), which makes
// the end of a song known the moment its last tick is rendered. There the song starts again from
// tick 0 at once, in the same rendered block, and the end handler is called: a loop without a gap,
// which the music control's rewind then finds already done.
class FluidSynthPlayer final : public RenderingPlayer {
 public:
  // Voices the synth keeps ready, about 10 KB each (fluidsynth's default of 256 would hold another
  // 1.3 MB for nothing). The fullest song (BigBand) sounds 58 at once, and the tails of a song's last
  // notes ring on into its bar 1: a song that needs at most half never has a voice stolen.
  static constexpr int kPolyphony = 128;

  FluidSynthPlayer(std::string soundfont_path, int sample_rate);
  ~FluidSynthPlayer() override;
  FluidSynthPlayer(const FluidSynthPlayer&) = delete;
  FluidSynthPlayer& operator=(const FluidSynthPlayer&) = delete;

  // Builds the synthesizer and loads the soundfont, the first time only; true when music can play.
  // Safe from any thread: a call while another thread is loading waits for that load.
  bool Prepare() override;

  bool Open(const std::string& path) override;
  void Play() override;
  void Pause() override;
  void Close() override;
  // Whether a song is open (playing, paused or at its end): the device must stay open for it.
  bool HasSong() const override;
  // How many voices sound now, their tails included.
  int VoicesSounding() const;
  std::int32_t Position() const override;
  std::int32_t Length() const override;
  std::int32_t Start() const override { return 0; }
  void Seek(std::int32_t position) override;
  void SetEndHandler(std::function<void()> on_end) override;

  // Writes `frames` frames of interleaved 16-bit stereo: the playing song, or silence. Called on the
  // audio thread; takes the player's lock, and calls the end handler after releasing it, once for each
  // time the song reached its end and started again.
  void Render(std::int16_t* stereo, int frames) override;

 private:
  bool LoadSynth();
  void DeletePlayerLocked();

  const std::string soundfont_path_;
  const int sample_rate_;
  std::once_flag prepare_once_;
  bool prepared_ = false;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;

  // Shared with the audio thread: everything below is guarded by mutex_.
  mutable std::mutex mutex_;
  _fluid_player_t* player_ = nullptr;
  bool playing_ = false;
  // Known once the song's first samples are rendered (the player reads the file then).
  std::int32_t length_ = 0;
  // A seek takes effect at the next rendered block; until then it is where the song stands.
  std::int32_t seek_to_ = -1;
  std::function<void()> on_end_;
};

}  // namespace kvz
