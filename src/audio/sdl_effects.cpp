// The wave effects on the game's mixer: one sounding, the one it cut fading out.
#include "audio/sdl_effects.h"

#include <SDL.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "audio/audio_system.h"
#include "audio/effects.h"
#include "read_file.h"

namespace kvz {

namespace {

// A cut sound dies away over 5 ms: short enough not to be heard as a sound of its own, long enough
// not to click.
constexpr int kFadeFrames = 220;
// The channel is halted once its fade has surely been mixed: the mixer looks at this clock only once
// per device buffer (23 ms), and halting before the fade has run would click.
constexpr Uint32 kFadeExpireMilliseconds = 200;
// How often the synchronous request looks whether its sound has ended.
constexpr Uint32 kPollMilliseconds = 5;
// Beyond the sound's own length: a stalled device must not hold the event thread for ever.
constexpr Uint32 kSyncGraceMilliseconds = 2000;
constexpr Uint32 kFrameBytes = 2 * sizeof(Sint16);

Uint32 DurationMilliseconds(const DecodedWave& wave) {
  const Uint64 frames = wave.size() / kFrameBytes;
  return static_cast<Uint32>(frames * 1000U / static_cast<Uint64>(AudioSystem::kSampleRate));
}

// Runs on the audio thread inside the mixer, on a copy of the channel's samples: a half-cosine from full
// to nothing, then silence. The mixer is 16-bit stereo.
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

SdlEffects::SdlEffects(std::string program_dir, MixerDevice& device)
    : program_dir_(std::move(program_dir)), device_(device) {}

SdlEffects::~SdlEffects() { Shutdown(); }

void SdlEffects::Suspend() {
  if (!open_) return;
  {
    const MixerDevice::Lock lock(device_);
    for (int c = 0; c < kChannels; ++c) device_.mixer().Halt(c);
  }
  current_ = -1;
  open_ = false;
}

void SdlEffects::Resume() { open_ = !shut_; }

void SdlEffects::Shutdown() {
  if (shut_) return;
  Suspend();
  shut_ = true;
  // No channel plays any of them now.
  waves_.clear();
}

void SdlEffects::PlayEffect(std::string_view name) { PlayWaveAsync(EffectPath(program_dir_, name)); }

void SdlEffects::PlayWaveAsync(const std::string& path) { Start(path); }

void SdlEffects::PlayWaveSync(const std::string& path) {
  const DecodedWave* wave = Start(path);
  if (wave == nullptr) return;
  const Uint64 deadline = SDL_GetTicks64() + DurationMilliseconds(*wave) + kSyncGraceMilliseconds;
  while (Playing() && device_.mixer().WaveOf(current_) == wave && SDL_GetTicks64() < deadline) {
    SDL_Delay(kPollMilliseconds);
  }
}

bool SdlEffects::Playing() const { return open_ && current_ >= 0 && device_.mixer().Playing(current_); }

bool SdlEffects::Fading() const {
  if (!open_) return false;
  for (int c = 0; c < kChannels; ++c)
    if (device_.mixer().Playing(c) && fades_[c].frames < kFadeFrames) return true;
  return false;
}

void SdlEffects::FadeOutCurrent() {
  if (!Playing()) return;
  fades_[current_].frames = 0;
  {
    const MixerDevice::Lock lock(device_);
    device_.mixer().SetEffect(current_, FadeOut, &fades_[current_].frames);
    device_.mixer().ExpireAt(current_, SDL_GetTicks() + kFadeExpireMilliseconds);
  }
  current_ = -1;
}

const DecodedWave* SdlEffects::Start(const std::string& path) {
  if (!open_) return nullptr;
  // Every request stops the sound still playing, even one that finds nothing to play.
  FadeOutCurrent();
  const std::string file = WaveFileFor(path);
  if (file.empty()) return nullptr;
  const DecodedWave* wave = Load(file);
  if (wave == nullptr) return nullptr;
  EffectMixer& mixer = device_.mixer();
  // A free channel, or else the one furthest through its fade, which is silent by now unless requests
  // come faster than the mixer mixes. Playing on it stops what it played and drops the fade set on it.
  int channel = 0;
  for (int c = 0; c < kChannels; ++c) {
    if (!mixer.Playing(c)) {
      channel = c;
      break;
    }
    if (fades_[c].frames > fades_[channel].frames) channel = c;
  }
  {
    const MixerDevice::Lock lock(device_);
    mixer.Play(channel, *wave);
  }
  current_ = channel;
  return wave;
}

const DecodedWave* SdlEffects::Load(const std::string& file) {
  if (const auto found = waves_.find(file); found != waves_.end()) return found->second.get();
  // A file that does not decode is not remembered: it may be written later, and failing is cheap.
  const files::ReadResult bytes = files::ReadWholeFile(file, kMaxWaveBytes);
  if (!bytes.ok()) return nullptr;
  // Decoded into buffers of its own; the bytes read are not needed after this.
  std::unique_ptr<DecodedWave> wave = DecodedWave::Decode(bytes.bytes, AudioSystem::kSampleRate);
  if (!wave) return nullptr;
  return waves_.emplace(file, std::move(wave)).first->second.get();
}

}  // namespace kvz
