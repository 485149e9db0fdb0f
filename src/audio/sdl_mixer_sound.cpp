// The wave effects on one SDL2_mixer channel.
#include "audio/sdl_mixer_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <optional>
#include <utility>
#include <vector>

#include "audio/bounded_file.h"
#include "audio/effects.h"

namespace kvz {

namespace {

// One channel for every effect, so each request stops the one before it.
constexpr int kEffectChannel = 0;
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

}  // namespace

SdlMixerSound::SdlMixerSound(std::string program_dir) : program_dir_(std::move(program_dir)) {}

SdlMixerSound::~SdlMixerSound() { Shutdown(); }

void SdlMixerSound::Suspend() {
  if (!open_) return;
  Mix_HaltChannel(kEffectChannel);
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
  while (open_ && Mix_Playing(kEffectChannel) != 0 && SDL_GetTicks64() < deadline) {
    SDL_Delay(kPollMilliseconds);
  }
}

bool SdlMixerSound::Playing() const { return open_ && Mix_Playing(kEffectChannel) != 0; }

Mix_Chunk* SdlMixerSound::Start(const std::string& path) {
  if (!open_) return nullptr;
  // Every request stops the sound still playing, even one that finds nothing to play.
  Mix_HaltChannel(kEffectChannel);
  const std::string file = WaveFileFor(path);
  if (file.empty()) return nullptr;
  Mix_Chunk* chunk = Load(file);
  if (chunk == nullptr) return nullptr;
  if (Mix_PlayChannel(kEffectChannel, chunk, 0) < 0) return nullptr;
  return chunk;
}

Mix_Chunk* SdlMixerSound::Load(const std::string& file) {
  if (const auto found = chunks_.find(file); found != chunks_.end()) return found->second;
  // A file that does not decode is not remembered: it may be written later, and failing is cheap.
  const std::optional<std::vector<char>> bytes = ReadSmallRegularFile(file, kMaxWaveBytes);
  if (!bytes) return nullptr;
  // The mixer decodes into buffers of its own; the bytes read are not needed after this.
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), /*freesrc=*/1);
  if (chunk != nullptr) chunks_.emplace(file, chunk);
  return chunk;
}

}  // namespace kvz
