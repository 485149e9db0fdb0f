// A song rendered at build time (Ogg FLAC, 44.1 kHz stereo, 16 bits), streamed from its file: the first pass
// once, then the loop between its LOOPSTART and LOOPLENGTH tags for ever.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "audio/rendering_player.h"

namespace kvz {

// Positions and lengths are frames of the rendered file; its start is frame 0. Like the live player,
// nothing runs by itself: Render decodes as many frames as it is asked for, and the frame after the
// loop's last is the loop's first, in the same block, with the end handler called.
class StreamedSong final : public RenderingPlayer {
 public:
  StreamedSong();
  ~StreamedSong() override;
  StreamedSong(const StreamedSong&) = delete;
  StreamedSong& operator=(const StreamedSong&) = delete;

  // Opens the rendered file at `path` if it was rendered from a song with this fingerprint (any, when
  // `fingerprint` is empty) and its loop is whole; false, with nothing open, otherwise.
  bool OpenRendered(const std::string& path, std::string_view fingerprint);

  bool Prepare() override { return true; }
  bool Open(const std::string& path) override { return OpenRendered(path, {}); }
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

  // The loop of the open file, in frames: where it starts and how long it is.
  std::int64_t loop_start() const;
  std::int64_t loop_length() const;

 private:
  struct Stream;
  void CloseLocked();

  mutable std::mutex mutex_;
  std::unique_ptr<Stream> stream_;
  bool playing_ = false;
  std::function<void()> on_end_;
};

}  // namespace kvz
