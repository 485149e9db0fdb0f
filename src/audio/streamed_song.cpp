// Streaming a rendered song with libFLAC.
#include "audio/streamed_song.h"

#include <FLAC/stream_decoder.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "audio/song_tags.h"

namespace kvz {

namespace {

constexpr unsigned kRate = 44100;
constexpr unsigned kChannels = 2;

std::optional<std::int64_t> Number(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

struct StreamedSong::Stream {
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  // The stream's description and comments, as the decoder reads them.
  bool well_formed = false;
  std::int64_t total = 0;
  std::vector<std::pair<std::string, std::string>> comments;
  // Decoded frames not yet rendered, interleaved, from `next` on: libFLAC hands over a whole block at a time.
  std::vector<std::int16_t> decoded;
  std::size_t next = 0;
  std::int64_t loop_start = 0;
  std::int64_t loop_end = 0;
  std::int64_t position = 0;

  ~Stream() {
    if (decoder != nullptr) FLAC__stream_decoder_delete(decoder);
  }

  // Vorbis comment names are compared without regard to case.
  std::optional<std::string_view> Comment(std::string_view name) const {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& [key, value] : comments) {
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
        return value;
    }
    return std::nullopt;
  }

  // Decodes the next block into `decoded`; false at the end of the stream or on damage.
  bool DecodeMore() {
    decoded.clear();
    next = 0;
    return FLAC__stream_decoder_process_single(decoder) != 0 && !decoded.empty();
  }

  // From the block that holds `frame` on; false, with the decoder ready to seek again, if it cannot.
  bool SeekTo(std::int64_t frame) {
    decoded.clear();
    next = 0;
    if (FLAC__stream_decoder_seek_absolute(decoder, static_cast<FLAC__uint64>(frame)) != 0) return true;
    if (FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_SEEK_ERROR) FLAC__stream_decoder_flush(decoder);
    decoded.clear();
    return false;
  }

  static FLAC__StreamDecoderWriteStatus OnBlock(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const channels[], void* self) {
    auto& stream = *static_cast<Stream*>(self);
    if (frame->header.channels != kChannels || frame->header.bits_per_sample != 16)
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    const std::size_t at = stream.decoded.size();
    stream.decoded.resize(at + kChannels * frame->header.blocksize);
    for (std::size_t i = 0; i < frame->header.blocksize; ++i) {
      stream.decoded[at + 2 * i] = static_cast<std::int16_t>(channels[0][i]);
      stream.decoded[at + 2 * i + 1] = static_cast<std::int16_t>(channels[1][i]);
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }

  static void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self) {
    auto& stream = *static_cast<Stream*>(self);
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) {
      const auto& info = metadata->data.stream_info;
      stream.well_formed = info.sample_rate == kRate && info.channels == kChannels && info.bits_per_sample == 16;
      stream.total = static_cast<std::int64_t>(info.total_samples);
    } else if (metadata->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
      const auto& block = metadata->data.vorbis_comment;
      for (FLAC__uint32 i = 0; i < block.num_comments; ++i) {
        const std::string_view entry(reinterpret_cast<const char*>(block.comments[i].entry), block.comments[i].length);
        const std::size_t equals = entry.find('=');
        if (equals != std::string_view::npos)
          stream.comments.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
      }
    }
  }

  static void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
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
  if (stream->decoder == nullptr) return false;
  FLAC__stream_decoder_set_metadata_respond(stream->decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
  if (FLAC__stream_decoder_init_ogg_file(stream->decoder, path.c_str(), &Stream::OnBlock, &Stream::OnMetadata,
                                         &Stream::OnError, stream.get()) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
      FLAC__stream_decoder_process_until_end_of_metadata(stream->decoder) == 0 || !stream->well_formed ||
      stream->total <= 0)
    return false;
  if (!fingerprint.empty() && stream->Comment(kSongFingerprintTag) != fingerprint) return false;
  const auto start = Number(stream->Comment(kLoopStartTag));
  const auto length = Number(stream->Comment(kLoopLengthTag));
  if (!start || !length || *length == 0 || *start + *length > stream->total) return false;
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
  if (stream_->SeekTo(position)) stream_->position = position;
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
        if (s.next == s.decoded.size() && !s.DecodeMore()) {
          // The end of the data before the loop's end, or a damaged block: on from the loop's start.
          ++failures;
          s.position = s.loop_end;
        } else {
          failures = 0;
          const auto got = static_cast<std::size_t>(
              std::min<std::int64_t>({frames - done, s.loop_end - s.position,
                                      static_cast<std::int64_t>((s.decoded.size() - s.next) / kChannels)}));
          std::copy_n(s.decoded.begin() + static_cast<std::ptrdiff_t>(s.next), kChannels * got,
                      stereo + kChannels * static_cast<std::size_t>(done));
          s.next += kChannels * got;
          done += static_cast<int>(got);
          s.position += static_cast<std::int64_t>(got);
        }
        // The loop's last frame is out: the next is its first, and the end is reported now, as the live
        // player reports it the moment it renders the song's last tick.
        if (s.position >= s.loop_end) {
          if (!s.SeekTo(s.loop_start)) break;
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
