// The wave effects on SDL2_mixer: one sounding, the one it cut fading out.
#include "audio/sdl_mixer_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "audio/effects.h"
#include "read_file.h"

namespace kvz {

namespace {

// A cut sound dies away over 5 ms: short enough not to be heard as a sound of its own, long enough
// not to click.
constexpr int kFadeFrames = 220;
// The channel is halted once its fade has surely been mixed: the mixer looks at this clock only once
// per device buffer (23 ms), and halting before the fade has run would click.
constexpr int kFadeExpireMilliseconds = 200;
// How often the synchronous request looks whether its sound has ended.
constexpr Uint32 kPollMilliseconds = 5;
// Beyond the sound's own length: a stalled device must not hold the event thread for ever.
constexpr Uint32 kSyncGraceMilliseconds = 2000;

Uint32 DurationMilliseconds(const Mix_Chunk& chunk) {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0 || channels <= 0) return 0;
  const Uint32 frame_bytes = static_cast<Uint32>(channels) * ((format & 0xFF) / 8U);
  if (frame_bytes == 0) return 0;
  const Uint64 frames = chunk.alen / frame_bytes;
  return static_cast<Uint32>(frames * 1000U / static_cast<Uint64>(frequency));
}

// Runs on the audio thread inside the mixer: a half-cosine from full to nothing, then silence. The
// mixer is opened as 16-bit stereo.
void FadeOut(int, void* stream, int bytes, void* fade_state) {
  auto& frames_done = *static_cast<std::atomic<int>*>(fade_state);
  auto* samples = static_cast<Sint16*>(stream);
  const int frames = bytes / static_cast<int>(2 * sizeof(Sint16));
  for (int i = 0; i < frames; ++i) {
    const int done = frames_done.fetch_add(1);
    const double gain = done >= kFadeFrames ? 0.0 : 0.5 + 0.5 * std::cos(std::numbers::pi * done / kFadeFrames);
    samples[2 * i] = static_cast<Sint16>(std::lround(samples[2 * i] * gain));
    samples[2 * i + 1] = static_cast<Sint16>(std::lround(samples[2 * i + 1] * gain));
  }
}

}  // namespace

SdlMixerSound::SdlMixerSound(std::string program_dir) : program_dir_(std::move(program_dir)) {}

SdlMixerSound::~SdlMixerSound() { Shutdown(); }

void SdlMixerSound::Suspend() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  current_ = -1;
  open_ = false;
}

void SdlMixerSound::Resume() { open_ = !shut_; }

void SdlMixerSound::Shutdown() {
  if (shut_) return;
  Suspend();
  shut_ = true;
  // Freeing a chunk needs no open mixer.
  for (auto& [file, chunk] : chunks_) Mix_FreeChunk(chunk);
  chunks_.clear();
}

void SdlMixerSound::PlayEffect(std::string_view name) { PlayWaveAsync(EffectPath(program_dir_, name)); }

void SdlMixerSound::PlayWaveAsync(const std::string& path) { Start(path); }

void SdlMixerSound::PlayWaveSync(const std::string& path) {
  Mix_Chunk* chunk = Start(path);
  if (chunk == nullptr) return;
  const Uint64 deadline = SDL_GetTicks64() + DurationMilliseconds(*chunk) + kSyncGraceMilliseconds;
  while (Playing() && Mix_GetChunk(current_) == chunk && SDL_GetTicks64() < deadline) {
    SDL_Delay(kPollMilliseconds);
  }
}

bool SdlMixerSound::Playing() const { return open_ && current_ >= 0 && Mix_Playing(current_) != 0; }

bool SdlMixerSound::Fading() const {
  if (!open_) return false;
  for (int c = 0; c < kChannels; ++c)
    if (Mix_Playing(c) != 0 && fades_[c].frames < kFadeFrames) return true;
  return false;
}

void SdlMixerSound::FadeOutCurrent() {
  if (!Playing()) return;
  fades_[current_].frames = 0;
  Mix_RegisterEffect(current_, FadeOut, nullptr, &fades_[current_].frames);
  Mix_ExpireChannel(current_, kFadeExpireMilliseconds);
  current_ = -1;
}

Mix_Chunk* SdlMixerSound::Start(const std::string& path) {
  if (!open_) return nullptr;
  // Every request stops the sound still playing, even one that finds nothing to play.
  FadeOutCurrent();
  const std::string file = WaveFileFor(path);
  if (file.empty()) return nullptr;
  Mix_Chunk* chunk = Load(file);
  if (chunk == nullptr) return nullptr;
  // A free channel, or else the one furthest through its fade, which is silent by now unless requests
  // come faster than the mixer mixes. Halting it also drops the fade registered on it.
  int channel = 0;
  for (int c = 0; c < kChannels; ++c) {
    if (Mix_Playing(c) == 0) {
      channel = c;
      break;
    }
    if (fades_[c].frames > fades_[channel].frames) channel = c;
  }
  Mix_HaltChannel(channel);
  if (Mix_PlayChannel(channel, chunk, 0) < 0) return nullptr;
  current_ = channel;
  return chunk;
}

Mix_Chunk* SdlMixerSound::Load(const std::string& file) {
  if (const auto found = chunks_.find(file); found != chunks_.end()) return found->second;
  // A file that does not decode is not remembered: it may be written later, and failing is cheap.
  const files::ReadResult bytes = files::ReadWholeFile(file, kMaxWaveBytes);
  if (!bytes.ok()) return nullptr;
  // The mixer decodes into buffers of its own; the bytes read are not needed after this.
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.bytes.data(), static_cast<int>(bytes.bytes.size())), /*freesrc=*/1);
  if (chunk != nullptr) chunks_.emplace(file, chunk);
  return chunk;
}

}  // namespace kvz
