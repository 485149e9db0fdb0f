// The effects' mixer and the SDL device it mixes for.
#include "audio/effect_mixer.h"

#include <algorithm>
#include <cstring>

namespace kvz {

// Loads the wave from memory and returns it as 16-bit stereo at `rate`, or null on any failure. A
// wave already in that format keeps SDL's buffer; any other is copied into a buffer
// `SDL_ConvertAudio` can grow in place, then converted.
std::unique_ptr<DecodedWave> DecodedWave::Decode(const std::string& bytes, int rate) {
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return nullptr;
  SDL_AudioSpec found;
  Uint8* raw = nullptr;
  Uint32 raw_size = 0;
  // With freesrc set, SDL frees the source whether the load succeeds or not, so no path here
  // closes it.
  if (SDL_LoadWAV_RW(source, /*freesrc=*/1, &found, &raw, &raw_size) == nullptr) return nullptr;
  std::unique_ptr<Uint8, SdlFree> loaded(raw);
  // The size is rounded down to whole 4-byte stereo frames: 1027 bytes play as 1024.
  if (found.format == AUDIO_S16SYS && found.channels == 2 && found.freq == rate)
    return std::unique_ptr<DecodedWave>(new DecodedWave(loaded.release(), raw_size & ~Uint32{3}));
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, found.format, found.channels, found.freq, AUDIO_S16SYS, 2, rate) < 0) return nullptr;
  // Only whole frames are converted; a trailing part of one is dropped.
  const int frame_bytes = SDL_AUDIO_BITSIZE(found.format) / 8 * found.channels;
  if (frame_bytes <= 0) return nullptr;
  // For 8-bit mono a frame is 8 / 8 * 1 = 1 byte; for 16-bit stereo 16 / 8 * 2 = 4, so 1027 bytes
  // give a length of 1024.
  cvt.len = static_cast<int>(raw_size - raw_size % static_cast<Uint32>(frame_bytes));
  std::unique_ptr<Uint8, SdlFree> converted(
      static_cast<Uint8*>(SDL_calloc(1, static_cast<std::size_t>(cvt.len) * static_cast<std::size_t>(cvt.len_mult))));
  if (!converted) return nullptr;
  std::memcpy(converted.get(), loaded.get(), static_cast<std::size_t>(cvt.len));
  // The loaded copy is freed as soon as it is copied, so a large wave is not held twice during the
  // conversion.
  loaded.reset();
  cvt.buf = converted.get();
  if (SDL_ConvertAudio(&cvt) < 0) return nullptr;
  // The converted frames are the buffer's start; a wave of no whole stereo frame plays nothing.
  const auto size = static_cast<Uint32>(cvt.len_cvt) & ~Uint32{3};
  return std::unique_ptr<DecodedWave>(new DecodedWave(converted.release(), size));
}

void EffectMixer::SetMusic(MusicHook hook, void* user) {
  music_ = hook;
  music_user_ = user;
}

void EffectMixer::SetFinished(Finished finished) { finished_ = finished; }

void EffectMixer::ReserveEffectCopy(int bytes) {
  if (scratch_bytes_ >= bytes) return;
  scratch_.reset(new Uint8[static_cast<std::size_t>(bytes)]);
  scratch_bytes_ = bytes;
}

// Clears the channel first, so the finished hook sees it idle.
void EffectMixer::Done(int channel) {
  Channel& c = channels_[channel];
  c.left = 0;
  c.expire = 0;
  c.effect = nullptr;
  c.effect_state = nullptr;
  if (finished_ != nullptr) finished_(channel);
}

void EffectMixer::Play(int channel, const DecodedWave& wave) {
  // A wave replaced mid-play still reports its end once. The channel keeps only a pointer, so
  // `wave` must outlive its playing.
  if (Playing(channel)) Done(channel);
  Channel& c = channels_[channel];
  c.wave = &wave;
  c.position = 0;
  c.expire = 0;
  c.left = wave.size();
}

void EffectMixer::Halt(int channel) {
  if (Playing(channel)) Done(channel);
  // The deadline is cleared even on an idle channel, so an old one cannot cut off the next wave.
  channels_[channel].expire = 0;
}

void EffectMixer::ExpireAt(int channel, Uint32 ticks) { channels_[channel].expire = ticks; }

void EffectMixer::SetEffect(int channel, Effect effect, void* state) {
  channels_[channel].effect = effect;
  channels_[channel].effect_state = state;
}

bool EffectMixer::Playing(int channel) const { return channels_[channel].left.load() > 0; }

const DecodedWave* EffectMixer::WaveOf(int channel) const { return channels_[channel].wave; }

// Also drops the music and finished hooks; the device calls this on opening and, under its lock,
// on closing.
void EffectMixer::Reset() {
  for (int channel = 0; channel < kChannels; ++channel) Halt(channel);
  for (Channel& c : channels_) c.wave = nullptr;
  music_ = nullptr;
  music_user_ = nullptr;
  finished_ = nullptr;
}

void EffectMixer::Mix(Uint8* stream, int bytes, Uint32 now) {
  // The music hook gets the zeroed buffer first; the effects are then mixed on top of whatever it
  // wrote.
  std::memset(stream, 0, static_cast<std::size_t>(bytes));
  if (music_ != nullptr) music_(music_user_, stream, bytes);
  for (int channel = 0; channel < kChannels; ++channel) {
    Channel& c = channels_[channel];
    // `expire` is a deadline in SDL ticks, 0 meaning none; a channel past it stops before it
    // mixes.
    if (c.expire > 0 && c.expire < now) {
      if (Playing(channel)) Done(channel);
      c.expire = 0;
    }
    if (!Playing(channel)) continue;
    // With 600 bytes left and a 4096-byte buffer, 600 are mixed, `left` reaches 0 and the channel
    // ends in this same pull.
    const int count = static_cast<int>(std::min<Uint32>(c.left.load(), static_cast<Uint32>(bytes)));
    const Uint8* input = c.wave->samples() + c.position;
    // The effect works on a copy, so the decoded wave stays unchanged for its next play.
    if (c.effect != nullptr) {
      // Made when the device opened; only a buffer larger than SDL promised would make it here.
      ReserveEffectCopy(bytes);
      std::memcpy(scratch_.get(), input, static_cast<std::size_t>(count));
      c.effect(channel, scratch_.get(), count, c.effect_state);
      input = scratch_.get();
    }
    SDL_MixAudioFormat(stream, input, AUDIO_S16SYS, static_cast<Uint32>(count), SDL_MIX_MAXVOLUME);
    c.position += static_cast<Uint32>(count);
    c.left -= static_cast<Uint32>(count);
    if (!Playing(channel)) Done(channel);
  }
}

MixerDevice::~MixerDevice() { Close(); }

// Runs on SDL's audio thread with the device's lock held.
void MixerDevice::Callback(void* device, Uint8* stream, int bytes) {
  static_cast<MixerDevice*>(device)->mixer_.Mix(stream, bytes, SDL_GetTicks());
}

bool MixerDevice::Open(int rate, int frames) {
  // Opening an open device does nothing, so a second call keeps the first device.
  if (id_ != 0) return true;
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = static_cast<Uint16>(frames);
  wanted.callback = Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No change allowed: SDL converts to whatever the device wants, so the mixer always sees this format.
  id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (id_ == 0) return false;
  mixer_.Reset();
  // Sized to the buffer SDL actually gives, so the audio thread does not normally allocate in Mix.
  mixer_.ReserveEffectCopy(static_cast<int>(obtained.size));
  SDL_PauseAudioDevice(id_, 0);
  return true;
}

void MixerDevice::Close() {
  if (id_ == 0) return;
  {
    // Under the device's lock, so no Mix is running while the channels are cleared.
    const Lock lock(*this);
    mixer_.Reset();
  }
  // Waits for the audio thread to finish its buffer.
  SDL_CloseAudioDevice(id_);
  // Back to 0, so a second Close, including the destructor's, does nothing.
  id_ = 0;
}

}  // namespace kvz
