// The game's music player: a song is streamed from the file rendered from it at build time, and
// synthesised live only when there is no such file or the song's bytes are no longer the ones it was
// rendered from (a replaced song). The live synthesiser is a module of ours loaded only then.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/rendering_player.h"
#include "audio/streamed_song.h"

namespace kvz {

class SongPlayer final : public RenderingPlayer {
 public:
  // `live_module` is the live synthesiser's shared object, loaded the first time a song needs it;
  // `soundfont_path` is what it plays with.
  SongPlayer(std::string live_module, std::string soundfont_path, int sample_rate);
  ~SongPlayer() override;
  SongPlayer(const SongPlayer&) = delete;
  SongPlayer& operator=(const SongPlayer&) = delete;

  // Nothing to load ahead: a rendered song needs nothing, and the live synthesiser is loaded only for
  // a replaced one.
  bool Prepare() override { return true; }
  // Opens the MIDI file at `path`: its rendered sound when that was made from these very bytes, else
  // the live synthesiser. False for a file that is no MIDI song, or when neither can play it.
  bool Open(const std::string& path) override;
  void Play() override;
  void Pause() override;
  void Close() override;
  bool HasSong() const override;
  std::int32_t Position() const override;
  std::int32_t Length() const override;
  std::int32_t Start() const override { return 0; }
  void Seek(std::int32_t position) override;
  void SetEndHandler(std::function<void()> on_end) override;
  void Render(std::int16_t* stereo, int frames) override;

  // Whether the open song is synthesised live (for the tests and the measurements).
  bool live() const;
  // Frames of the fade still to be heard after a Pause; the device must not close before it is out.
  int FadeFramesLeft() const;

  // A song fades in over this many frames when it starts playing and out over as many when it is paused
  // (10 ms): a wave cut mid-swing clicks.
  static constexpr int kFadeFrames = 441;

 private:
  RenderingPlayer* LivePlayer();

  const std::string live_module_;
  const std::string soundfont_path_;
  const int sample_rate_;
  StreamedSong streamed_;
  std::once_flag live_once_;
  std::unique_ptr<RenderingPlayer> live_;
  std::function<void()> on_end_;
  // The player that the open song plays on; read by the audio thread.
  std::atomic<RenderingPlayer*> active_{nullptr};
  // The song's next frames faded to silence at a Pause, rendered at once and handed out by Render before
  // anything else; and how far the fade-in after a Play has come. Guarded by fade_mutex_.
  mutable std::mutex fade_mutex_;
  std::vector<std::int16_t> fade_out_;
  std::size_t fade_out_at_ = 0;
  int fade_in_done_ = kFadeFrames;
  bool in_fade_render_ = false;
  bool playing_ = false;
};

// Loads the live synthesiser's module at `path` and makes a player of it; null, with one line on
// stderr saying why, when it cannot.
std::unique_ptr<RenderingPlayer> LoadLiveSynth(const std::string& path, const std::string& soundfont_path,
                                               int sample_rate);

// The live synthesiser module's file name; the game looks for it beside its executable or in its
// installed library folder.
inline constexpr const char* kLiveSynthModule = "libkvz-live-music.so";

}  // namespace kvz
