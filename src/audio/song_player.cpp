// Streamed or live: the choice made at each song's opening.
#include "audio/song_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/live_synth_entry.h"
#include "audio/module_loader.h"
#include "audio/song_tags.h"
#include "read_file.h"

namespace kvz {

// On success the factory's raw pointer is owned by the returned unique_ptr; on failure `why` says
// what ModuleEntry could not find.
std::unique_ptr<RenderingPlayer> LoadLiveSynth(const std::string& path, const std::string& soundfont_path,
                                               int sample_rate) {
  std::string why;
  const auto make = ModuleEntry<LiveSynthFactory>(path, kLiveSynthFactoryName, why);
  if (make == nullptr) {
    std::cerr << "kavolenz: a replaced song plays silent: " << why << "\n";
    return nullptr;
  }
  return std::unique_ptr<RenderingPlayer>(make(soundfont_path.c_str(), sample_rate));
}

SongPlayer::SongPlayer(std::string live_module, std::string soundfont_path, int sample_rate)
    : live_module_(std::move(live_module)), soundfont_path_(std::move(soundfont_path)), sample_rate_(sample_rate) {}

// A Render on the audio thread that loads active_ after this finds null and writes silence instead
// of touching a player being destroyed.
SongPlayer::~SongPlayer() { active_.store(nullptr); }

RenderingPlayer* SongPlayer::LivePlayer() {
  // call_once loads the module at most once, even when that load fails: live_ then stays null and
  // every later replaced song fails to open. End reports raised during Pause's fade render are
  // dropped, as for the streamed song.
  std::call_once(live_once_, [this] {
    live_ = LoadLiveSynth(live_module_, soundfont_path_, sample_rate_);
    if (live_)
      live_->SetEndHandler([this] {
        if (on_end_ && !in_fade_render_) on_end_();
      });
  });
  return live_.get();
}

bool SongPlayer::Open(const std::string& path) {
  // Closing first leaves active_ null while the new file is checked, so a failed Open leaves no
  // song open at all.
  Close();
  const files::ReadResult song = files::ReadWholeFile(path, kMaxSongBytes);
  // A standard MIDI file starts with its 14-byte "MThd" header; anything else is no song.
  if (!song.ok() || song.bytes.size() < 14 || song.bytes.compare(0, 4, "MThd") != 0) return false;
  const std::string fingerprint = SongFingerprint(song.bytes);
  // The streamed player gets the .ogg beside the song and the fingerprint of these bytes; only
  // when it declines is the live synthesiser loaded.
  if (streamed_.OpenRendered(RenderedSongPath(path), fingerprint)) {
    active_.store(&streamed_);
    return true;
  }
  RenderingPlayer* live = LivePlayer();
  if (live == nullptr || !live->Open(path)) return false;
  active_.store(live);
  return true;
}

void SongPlayer::Play() {
  RenderingPlayer* player = active_.load();
  if (player == nullptr) return;
  {
    // fade_in_done_ is shared with Render on the audio thread, hence the lock; resetting it to 0
    // makes Render restart the fade-in.
    const std::lock_guard lock(fade_mutex_);
    // Asked to play while it already plays, the song goes on as it was: no new fade-in.
    if (!playing_) fade_in_done_ = 0;
    playing_ = true;
  }
  player->Play();
}

void SongPlayer::Pause() {
  RenderingPlayer* player = active_.load();
  if (player == nullptr) return;
  const std::lock_guard lock(fade_mutex_);
  if (!playing_) return;
  playing_ = false;
  // What the song would play next, rendered now and faded out: the audio thread plays it before the
  // silence. A song paused before it was heard has nothing to fade.
  std::vector<std::int16_t> next(2 * kFadeFrames);
  // The render runs with fade_mutex_ held, so the audio thread's Render waits rather than reading
  // the player mid-render.
  in_fade_render_ = true;
  player->Render(next.data(), kFadeFrames);
  in_fade_render_ = false;
  player->Pause();
  for (int i = 0; i < kFadeFrames; ++i) {
    // Gain uses i + 1 so the last frame reaches exactly zero: frame 0 is kept at almost full level
    // (about 0.99999), frame 440 gets 0.5 + 0.5·cos(π) = 0.
    const double gain = 0.5 + 0.5 * std::cos(std::numbers::pi * (i + 1) / kFadeFrames);
    for (int c = 0; c < 2; ++c) {
      auto& sample = next[2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)];
      sample = static_cast<std::int16_t>(std::lround(sample * gain));
    }
  }
  // Replaces any fade from an earlier Pause that was not yet heard.
  fade_out_ = std::move(next);
  fade_out_at_ = 0;
}

int SongPlayer::FadeFramesLeft() const {
  const std::lock_guard lock(fade_mutex_);
  // fade_out_ holds interleaved stereo, two samples per frame: right after a Pause 882 unread
  // samples give 441 frames.
  return static_cast<int>((fade_out_.size() - fade_out_at_) / 2);
}

void SongPlayer::Close() {
  {
    const std::lock_guard lock(fade_mutex_);
    playing_ = false;
  }
  // exchange takes the player out once, so only one caller closes it and the audio thread stops
  // finding it first.
  RenderingPlayer* player = active_.exchange(nullptr);
  if (player != nullptr) player->Close();
}

bool SongPlayer::HasSong() const {
  const RenderingPlayer* player = active_.load();
  return player != nullptr && player->HasSong();
}

std::int32_t SongPlayer::Position() const {
  const RenderingPlayer* player = active_.load();
  return player != nullptr ? player->Position() : 0;
}

std::int32_t SongPlayer::Length() const {
  const RenderingPlayer* player = active_.load();
  return player != nullptr ? player->Length() : 0;
}

void SongPlayer::Seek(std::int32_t position) {
  if (RenderingPlayer* player = active_.load()) player->Seek(position);
}

void SongPlayer::SetEndHandler(std::function<void()> on_end) {
  on_end_ = std::move(on_end);
  streamed_.SetEndHandler([this] {
    // The ends passed while rendering a fade are the song's last ones: the stop absorbs their report.
    if (on_end_ && !in_fade_render_) on_end_();
  });
}

// Order: leftover fade-out first, then the active player fills the rest, then the fade-in applies
// to the player's frames only. With a 256-frame buffer after a Pause, the first call hands out 256
// fade frames, the next 185 fade frames and 71 from the player.
void SongPlayer::Render(std::int16_t* stereo, int frames) {
  const std::lock_guard lock(fade_mutex_);
  int done = 0;
  if (fade_out_at_ < fade_out_.size()) {
    const std::size_t count = std::min(fade_out_.size() - fade_out_at_, 2 * static_cast<std::size_t>(frames));
    std::copy_n(fade_out_.begin() + static_cast<std::ptrdiff_t>(fade_out_at_), count, stereo);
    fade_out_at_ += count;
    done = static_cast<int>(count / 2);
  }
  // Once fully handed out the fade is dropped, so FadeFramesLeft reports 0.
  if (fade_out_at_ >= fade_out_.size() && !fade_out_.empty()) {
    fade_out_.clear();
    fade_out_at_ = 0;
  }
  std::int16_t* rest = stereo + 2 * static_cast<std::size_t>(done);
  RenderingPlayer* player = active_.load();
  if (player == nullptr) {
    std::fill_n(rest, 2 * static_cast<std::size_t>(frames - done), std::int16_t{0});
    return;
  }
  player->Render(rest, frames - done);
  // A song that starts playing rises from silence over its first frames.
  for (int i = 0; i < frames - done && fade_in_done_ < kFadeFrames; ++i, ++fade_in_done_) {
    const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * fade_in_done_ / kFadeFrames);
    for (int c = 0; c < 2; ++c) {
      auto& sample = rest[2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(c)];
      sample = static_cast<std::int16_t>(std::lround(sample * gain));
    }
  }
}

bool SongPlayer::live() const {
  const RenderingPlayer* player = active_.load();
  // Any active player other than streamed_ is the live synthesiser.
  return player != nullptr && player != &streamed_;
}

}  // namespace kvz
