// The wave effects on one SDL2_mixer channel: each request cuts the sound still playing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "game/ports.h"

struct Mix_Chunk;

namespace kvz {

class SdlMixerSound final : public Sound {
 public:
  // Plays through the mixer opened by AudioSystem; effects are looked up in `program_dir`.
  explicit SdlMixerSound(std::string program_dir);
  ~SdlMixerSound() override;
  SdlMixerSound(const SdlMixerSound&) = delete;
  SdlMixerSound& operator=(const SdlMixerSound&) = delete;

  void PlayEffect(std::string_view name) override;
  void PlayWaveSync(const std::string& path) override;
  // Starts the wave file at `path`, cutting the sound still playing, and returns at once.
  void PlayWaveAsync(const std::string& path);
  // Whether the effect channel is sounding now.
  bool Playing() const;
  // Halts the channel before the mixer closes (a Mix_* call on a closed mixer crashes); requests do
  // nothing until Resume. Decoded waves are kept for the next time the mixer opens.
  void Suspend();
  // The mixer is open (again).
  void Resume();
  // Suspends for good and frees every decoded wave.
  void Shutdown();

 private:
  // Cuts what plays and starts the wave of `path`; returns it, or null when there is nothing to play.
  Mix_Chunk* Start(const std::string& path);
  Mix_Chunk* Load(const std::string& file);

  std::string program_dir_;
  // Requests do nothing until the mixer has opened and Resume says so.
  bool open_ = false;
  bool shut_ = false;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace kvz
