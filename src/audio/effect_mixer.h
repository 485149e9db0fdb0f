// The game's own mixer on plain SDL: the music hook writes each device buffer, then a few channels, each a
// decoded wave with a play position, an optional effect (the fade of a cut sound) and an expiry, add
// their samples on top with saturation.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace kvz {

// A wave decoded to the device's format: 16-bit stereo at the device's rate.
class DecodedWave {
 public:
  // Decodes the WAV in `bytes` and converts it to 16-bit stereo at `rate`; null when it does not decode.
  static std::unique_ptr<DecodedWave> Decode(const std::string& bytes, int rate);

  const Uint8* samples() const { return samples_.get(); }
  // In bytes, a whole number of frames.
  Uint32 size() const { return size_; }

 private:
  struct SdlFree {
    void operator()(Uint8* p) const { SDL_free(p); }
  };
  DecodedWave(Uint8* samples, Uint32 size) : samples_(samples), size_(size) {}

  std::unique_ptr<Uint8, SdlFree> samples_;
  Uint32 size_;
};

// The channels and the mixing of one device buffer. Nothing here locks: the callers that change a channel
// hold the device's lock (MixerDevice::Lock) so that no buffer is being mixed meanwhile; whether a channel
// plays may be read without it.
class EffectMixer {
 public:
  static constexpr int kChannels = 3;
  // Writes the music into a whole buffer of 16-bit stereo, before the channels are added.
  using MusicHook = void (*)(void* user, Uint8* stream, int bytes);
  // Changes a channel's samples in place, on a copy made for this buffer.
  using Effect = void (*)(int channel, void* stream, int bytes, void* state);
  // A channel has stopped: its wave ended, it expired, or it was halted or replaced while it played.
  using Finished = void (*)(int channel);

  void SetMusic(MusicHook hook, void* user);
  void SetFinished(Finished finished);
  // Makes the copy an effect runs on ready for buffers of up to `bytes`, so the audio thread need not.
  void ReserveEffectCopy(int bytes);
  // Starts `wave` from its start on `channel`, which must outlive its playing; the channel's effect and
  // expiry go.
  void Play(int channel, const DecodedWave& wave);
  void Halt(int channel);
  // Stops the channel in the first buffer mixed once SDL's clock is past `ticks` (SDL_GetTicks).
  void ExpireAt(int channel, Uint32 ticks);
  // One effect per channel: it lasts until the channel stops.
  void SetEffect(int channel, Effect effect, void* state);
  bool Playing(int channel) const;
  // The wave the channel plays or played last; null if it never played.
  const DecodedWave* WaveOf(int channel) const;
  // Halts every channel (reporting those that played) and forgets the hooks, as a device that closes.
  void Reset();

  // Fills `stream` with `bytes` of 16-bit stereo: the music, then every playing channel added at full
  // volume. `now` is SDL's clock, for the expiries.
  void Mix(Uint8* stream, int bytes, Uint32 now);

 private:
  struct Channel {
    const DecodedWave* wave = nullptr;
    Uint32 position = 0;
    // Bytes still to play; read without the lock.
    std::atomic<Uint32> left{0};
    Uint32 expire = 0;
    Effect effect = nullptr;
    void* effect_state = nullptr;
  };
  // The channel stops: the hook hears of it and its effect goes.
  void Done(int channel);

  Channel channels_[kChannels];
  MusicHook music_ = nullptr;
  void* music_user_ = nullptr;
  Finished finished_ = nullptr;
  // The copy the effect runs on, made with the device and kept from one buffer to the next.
  std::unique_ptr<Uint8[]> scratch_;
  int scratch_bytes_ = 0;
};

// SDL's audio device opened for the mixer: 16-bit stereo, its callback mixing the channels.
class MixerDevice {
 public:
  MixerDevice() = default;
  ~MixerDevice();
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  // Opens the default device at exactly `rate` (SDL converts for the device if it must) with a buffer of
  // `frames`, and starts it; false when it does not open. The channels start stopped, with no hooks.
  bool Open(int rate, int frames);
  // Stops every channel and closes the device; once it returns no buffer is being mixed.
  void Close();
  bool open() const { return id_ != 0; }
  EffectMixer& mixer() { return mixer_; }
  const EffectMixer& mixer() const { return mixer_; }

  // Holds the audio thread off the mixer while a channel or a hook changes. Does nothing on a closed device.
  class Lock {
   public:
    explicit Lock(MixerDevice& device) : id_(device.id_) {
      if (id_ != 0) SDL_LockAudioDevice(id_);
    }
    ~Lock() {
      if (id_ != 0) SDL_UnlockAudioDevice(id_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    SDL_AudioDeviceID id_;
  };

 private:
  static void Callback(void* device, Uint8* stream, int bytes);

  SDL_AudioDeviceID id_ = 0;
  EffectMixer mixer_;
};

}  // namespace kvz
