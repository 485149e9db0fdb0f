// A MIDI player on libfluidsynth, rendered on demand.
#include "audio/fluidsynth_player.h"

#include <fluidsynth.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/soundfont_check.h"
#include "read_file.h"

namespace kvz {

namespace {

// fluidsynth renders and advances its MIDI player in blocks of this many frames.
constexpr int kSynthBlockFrames = 64;

// The game shows and prints nothing about its music; fluidsynth would write warnings to stderr.
void SilenceFluidSynthLog() {
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
}

std::string ReadMidiFile(const std::string& path) {
  files::ReadResult file = files::ReadWholeFile(path, kMaxSongBytes);
  // A standard MIDI file starts with its 14-byte "MThd" header; anything else is no song.
  if (!file.ok() || file.bytes.size() < 14 || std::memcmp(file.bytes.data(), "MThd", 4) != 0) return {};
  return std::move(file.bytes);
}

}  // namespace

FluidSynthPlayer::FluidSynthPlayer(std::string soundfont_path, int sample_rate)
    : soundfont_path_(std::move(soundfont_path)), sample_rate_(sample_rate) {}

FluidSynthPlayer::~FluidSynthPlayer() {
  {
    const std::lock_guard lock(mutex_);
    DeletePlayerLocked();
  }
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

bool FluidSynthPlayer::Prepare() {
  std::call_once(prepare_once_, [this] { prepared_ = LoadSynth(); });
  return prepared_;
}

bool FluidSynthPlayer::LoadSynth() {
  SilenceFluidSynthLog();
  if (!LooksLikeWholeSoundFont(soundfont_path_)) return false;
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) return false;
  fluid_settings_setnum(settings, "synth.sample-rate", sample_rate_);
  // The song advances with the samples rendered, not with a clock of its own.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  // At fluidsynth's default gain (0.2) our songs peak near -18 dBFS, far under the effects; 0.5 lifts them
  // about 8 dB so the music sits just below the effects without clipping in the fullest bars.
  fluid_settings_setnum(settings, "synth.gain", 0.5);
  fluid_settings_setint(settings, "synth.polyphony", kPolyphony);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (synth == nullptr || fluid_synth_sfload(synth, soundfont_path_.c_str(), 1) == FLUID_FAILED) {
    if (synth != nullptr) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return false;
  }
  // Reading the soundfont frees some 3 MB of parse buffers among what it keeps; glibc would hold those
  // pages resident in this thread's arena for the rest of the run.
  malloc_trim(0);
  settings_ = settings;
  const std::lock_guard lock(mutex_);
  synth_ = synth;
  return true;
}

bool FluidSynthPlayer::Open(const std::string& path) {
  Close();
  if (!Prepare()) return false;
  const std::string bytes = ReadMidiFile(path);
  if (bytes.empty()) return false;
  const std::lock_guard lock(mutex_);
  player_ = new_fluid_player(synth_);
  if (player_ == nullptr) return false;
  // The player keeps its own copy of the bytes, and reads them at its first rendered block.
  if (fluid_player_add_mem(player_, bytes.data(), bytes.size()) == FLUID_FAILED ||
      fluid_player_play(player_) == FLUID_FAILED) {
    DeletePlayerLocked();
    return false;
  }
  return true;
}

void FluidSynthPlayer::Play() {
  const std::lock_guard lock(mutex_);
  if (player_ != nullptr) playing_ = true;
}

void FluidSynthPlayer::Pause() {
  const std::lock_guard lock(mutex_);
  if (!playing_) return;
  playing_ = false;
  fluid_synth_all_sounds_off(synth_, -1);
}

void FluidSynthPlayer::Close() {
  const std::lock_guard lock(mutex_);
  DeletePlayerLocked();
}

bool FluidSynthPlayer::HasSong() const {
  const std::lock_guard lock(mutex_);
  return player_ != nullptr;
}

std::int32_t FluidSynthPlayer::Position() const {
  const std::lock_guard lock(mutex_);
  if (player_ == nullptr) return 0;
  if (seek_to_ >= 0) return seek_to_;
  const std::int32_t tick = fluid_player_get_current_tick(player_);
  return length_ > 0 ? std::min(tick, length_) : tick;
}

int FluidSynthPlayer::VoicesSounding() const {
  const std::lock_guard lock(mutex_);
  return synth_ == nullptr ? 0 : fluid_synth_get_active_voice_count(synth_);
}

std::int32_t FluidSynthPlayer::Length() const {
  const std::lock_guard lock(mutex_);
  return player_ == nullptr ? 0 : length_;
}

void FluidSynthPlayer::Seek(std::int32_t position) {
  const std::lock_guard lock(mutex_);
  if (player_ == nullptr || position < 0) return;
  fluid_synth_all_sounds_off(synth_, -1);
  fluid_player_seek(player_, position);
  // A song some seconds past its last note is done for fluidsynth, and must be started again.
  if (fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) fluid_player_play(player_);
  seek_to_ = position;
}

void FluidSynthPlayer::SetEndHandler(std::function<void()> on_end) {
  const std::lock_guard lock(mutex_);
  on_end_ = std::move(on_end);
}

void FluidSynthPlayer::Render(std::int16_t* stereo, int frames) {
  std::function<void()> report;
  {
    const std::lock_guard lock(mutex_);
    if (player_ == nullptr || !playing_) {
      std::fill_n(stereo, 2 * static_cast<std::size_t>(frames), std::int16_t{0});
      return;
    }
    // The synth's own block at a time, so the song's end is seen within 1.5 ms of its last tick and
    // bar 1 follows at once, not a whole device buffer later.
    for (int done = 0; done < frames;) {
      const int step = std::min(kSynthBlockFrames, frames - done);
      std::int16_t* out = stereo + 2 * static_cast<std::size_t>(done);
      fluid_synth_write_s16(synth_, step, out, 0, 2, out, 1, 2);
      done += step;
      seek_to_ = -1;
      if (length_ == 0) length_ = fluid_player_get_total_ticks(player_);
      if (length_ > 0 && fluid_player_get_current_tick(player_) >= length_) {
        // The loop rewinds here on the audio thread; the end report reaches the window later and finds
        // the song already playing from its start. The last notes' tails ring on into bar 1.
        fluid_player_seek(player_, 0);
        if (fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) fluid_player_play(player_);
        seek_to_ = 0;
        report = on_end_;
      }
    }
  }
  if (report) report();
}

void FluidSynthPlayer::DeletePlayerLocked() {
  if (player_ != nullptr) {
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
  }
  // The next song starts from a clean synth: no held notes, programs or controllers of this one.
  if (synth_ != nullptr) fluid_synth_system_reset(synth_);
  playing_ = false;
  length_ = 0;
  seek_to_ = -1;
}

}  // namespace kvz
