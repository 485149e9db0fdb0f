// The wave effects on the game's mixer over SDL: each request cuts the sound still playing, which fades out
// over a few milliseconds on a second channel instead of stopping on a click.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "audio/effect_mixer.h"
#include "ports.h"

namespace kvz {

// The largest wave read: 16 MB is over a minute and a half of CD-quality stereo; our effects are under 3 s.
inline constexpr std::size_t kMaxWaveBytes = 16 * 1024 * 1024;

class SdlEffects final : public Sound {
 public:
  // The mixer channels the effects need: the one sounding and those fading out. A chain step asks for
  // touch, del and fall in the same instant, before the mixer has run a fade: three channels let
  // both cut sounds fade.
  static constexpr int kChannels = EffectMixer::kChannels;

  // Plays through the mixer of `device`, opened by AudioSystem; effects are looked up in `program_dir`.
  SdlEffects(std::string program_dir, MixerDevice& device);
  ~SdlEffects() override;
  SdlEffects(const SdlEffects&) = delete;
  SdlEffects& operator=(const SdlEffects&) = delete;

  void PlayEffect(std::string_view name) override;
  void PlayWaveSync(const std::string& path) override;
  // Starts the wave file at `path`, cutting the sound still playing, and returns at once.
  void PlayWaveAsync(const std::string& path);
  // Whether an effect is sounding now (one that is being faded out after a cut does not count).
  bool Playing() const;
  // Fades out whatever sounds, as a new request would; Fading tells whether a fade is still being mixed.
  void FadeOutAll() { FadeOutCurrent(); }
  bool Fading() const;
  // The channels the effects play on, for the tests to look into.
  const EffectMixer& mixer() const { return device_.mixer(); }
  // Halts the channels before the device closes; requests do nothing until Resume. Decoded waves are kept
  // for the next time the device opens.
  void Suspend();
  // The mixer is open (again).
  void Resume();
  // Suspends for good and frees every decoded wave.
  void Shutdown();

 private:
  // Cuts what plays and starts the wave of `path`; returns it, or null when there is nothing to play.
  const DecodedWave* Start(const std::string& path);
  const DecodedWave* Load(const std::string& file);
  // Lets the sound still playing die away over a few milliseconds instead of stopping dead.
  void FadeOutCurrent();

  // How far a fade has come, in frames; written on the audio thread while the fade runs.
  struct Fade {
    std::atomic<int> frames{0};
  };

  std::string program_dir_;
  MixerDevice& device_;
  // The channel of the sound that counts as playing, or -1.
  int current_ = -1;
  Fade fades_[kChannels];
  // Requests do nothing until the mixer has opened and Resume says so.
  bool open_ = false;
  bool shut_ = false;
  std::unordered_map<std::string, std::unique_ptr<DecodedWave>> waves_;
};

}  // namespace kvz
