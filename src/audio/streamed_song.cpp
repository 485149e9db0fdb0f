// Streaming a rendered song with libvorbisfile.
#include "audio/streamed_song.h"

#include <sys/stat.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "audio/song_tags.h"

namespace kvz {

namespace {

constexpr long kRate = 44100;
constexpr int kChannels = 2;

std::optional<std::string_view> Comment(vorbis_comment* comments, std::string_view name) {
  for (int i = 0; i < comments->comments; ++i) {
    const std::string_view entry(comments->user_comments[i], static_cast<std::size_t>(comments->comment_lengths[i]));
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos || equals != name.size()) continue;
    bool same = true;
    // Vorbis comment names are compared without regard to case.
    for (std::size_t k = 0; k < equals && same; ++k) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      same = lower(entry[k]) == lower(name[k]);
    }
    if (same) return entry.substr(equals + 1);
  }
  return std::nullopt;
}

std::optional<std::int64_t> Number(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

struct StreamedSong::Stream {
  OggVorbis_File file{};
  std::int64_t loop_start = 0;
  std::int64_t loop_end = 0;
  std::int64_t position = 0;
  ~Stream() { ov_clear(&file); }
};

StreamedSong::StreamedSong() = default;

StreamedSong::~StreamedSong() {
  const std::lock_guard lock(mutex_);
  CloseLocked();
}

bool StreamedSong::OpenRendered(const std::string& path, std::string_view fingerprint) {
  Close();
  // Only a regular file: a pipe or a device in its place must not hold the window's thread.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  auto stream = std::make_unique<Stream>();
  if (ov_fopen(path.c_str(), &stream->file) != 0) {
    // ov_fopen leaves nothing to clear when it fails.
    stream->file = OggVorbis_File{};
    return false;
  }
  const vorbis_info* info_v = ov_info(&stream->file, -1);
  vorbis_comment* comments = ov_comment(&stream->file, -1);
  const ogg_int64_t total = ov_pcm_total(&stream->file, -1);
  if (info_v == nullptr || comments == nullptr || info_v->rate != kRate || info_v->channels != kChannels ||
      total <= 0 || ov_streams(&stream->file) != 1)
    return false;
  if (!fingerprint.empty() && Comment(comments, kSongFingerprintTag) != fingerprint) return false;
  const auto start = Number(Comment(comments, kLoopStartTag));
  const auto length = Number(Comment(comments, kLoopLengthTag));
  if (!start || !length || *length == 0 || *start + *length > total) return false;
  stream->loop_start = *start;
  stream->loop_end = *start + *length;
  const std::lock_guard lock(mutex_);
  stream_ = std::move(stream);
  return true;
}

void StreamedSong::Play() {
  const std::lock_guard lock(mutex_);
  if (stream_) playing_ = true;
}

void StreamedSong::Pause() {
  const std::lock_guard lock(mutex_);
  playing_ = false;
}

void StreamedSong::Close() {
  const std::lock_guard lock(mutex_);
  CloseLocked();
}

void StreamedSong::CloseLocked() {
  stream_.reset();
  playing_ = false;
}

bool StreamedSong::HasSong() const {
  const std::lock_guard lock(mutex_);
  return stream_ != nullptr;
}

std::int32_t StreamedSong::Position() const {
  const std::lock_guard lock(mutex_);
  return stream_ ? static_cast<std::int32_t>(stream_->position) : 0;
}

std::int32_t StreamedSong::Length() const {
  const std::lock_guard lock(mutex_);
  return stream_ ? static_cast<std::int32_t>(stream_->loop_end) : 0;
}

std::int64_t StreamedSong::loop_start() const {
  const std::lock_guard lock(mutex_);
  return stream_ ? stream_->loop_start : 0;
}

std::int64_t StreamedSong::loop_length() const {
  const std::lock_guard lock(mutex_);
  return stream_ ? stream_->loop_end - stream_->loop_start : 0;
}

void StreamedSong::Seek(std::int32_t position) {
  const std::lock_guard lock(mutex_);
  if (!stream_ || position < 0 || position >= stream_->loop_end) return;
  if (ov_pcm_seek(&stream_->file, position) == 0) stream_->position = position;
}

void StreamedSong::SetEndHandler(std::function<void()> on_end) {
  const std::lock_guard lock(mutex_);
  on_end_ = std::move(on_end);
}

void StreamedSong::Render(std::int16_t* stereo, int frames) {
  int ends = 0;
  std::function<void()> report;
  {
    const std::lock_guard lock(mutex_);
    int done = 0;
    if (stream_ && playing_) {
      Stream& s = *stream_;
      // A file that stops decoding plays silence for the rest of the block rather than spinning.
      int failures = 0;
      while (done < frames && failures < 2) {
        const std::int64_t wanted = std::min<std::int64_t>(frames - done, s.loop_end - s.position);
        int section = 0;
        const long bytes = ov_read(&s.file, reinterpret_cast<char*>(stereo + 2 * static_cast<std::size_t>(done)),
                                   static_cast<int>(wanted * kChannels * 2), 0, 2, 1, &section);
        if (bytes > 0) {
          failures = 0;
          const long got = bytes / (kChannels * 2);
          done += static_cast<int>(got);
          s.position += got;
        } else {
          // The end of the data before the loop's end, or a damaged page: on from the loop's start.
          ++failures;
          s.position = s.loop_end;
        }
        // The loop's last frame is out: the next is its first, and the end is reported now, as the live
        // player reports it the moment it renders the song's last tick.
        if (s.position >= s.loop_end) {
          if (ov_pcm_seek(&s.file, s.loop_start) != 0) break;
          s.position = s.loop_start;
          ++ends;
        }
      }
    }
    std::fill(stereo + 2 * static_cast<std::size_t>(done), stereo + 2 * static_cast<std::size_t>(frames),
              std::int16_t{0});
    if (ends > 0) report = on_end_;
  }
  if (report)
    for (int i = 0; i < ends; ++i) report();
}

}  // namespace kvz
