// The sound module (libkvz-sound.so): the audio system on SDL2 and SDL's game controllers behind the
// interface the executable knows, made by its one exported function.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_system.h"
#include "audio/song_player.h"
#include "audio/sound_module.h"
#include "sdl_game_pads.h"

namespace kvz {
namespace {

// Owns the AudioSystem and passes the sound, music and device calls straight through to it; only
// the pads are made here.
class SdlSoundModule final : public SoundModule {
 public:
  explicit SdlSoundModule(std::unique_ptr<AudioSystem> audio) : audio_(std::move(audio)) {}

  Sound& sound() override { return audio_->sound(); }
  Music& music() override { return audio_->music(); }
  void OpenDevice() override { audio_->OpenDevice(); }
  bool WaitForDevice(std::chrono::steady_clock::time_point until) override { return audio_->WaitForDevice(until); }
  void HoldDevice(bool hold) override { audio_->HoldDevice(hold); }
  // `problems` is written only when the pads open; on null it keeps what the caller put in it, and
  // the SdlGamePads is handed back as a plain PadSource.
  std::unique_ptr<PadSource> OpenPads(const std::string& mapping_file, std::vector<std::string>& problems) override {
    std::unique_ptr<SdlGamePads> pads = SdlGamePads::Open(mapping_file);
    if (pads) problems = pads->mapping_problems();
    return pads;
  }

 private:
  std::unique_ptr<AudioSystem> audio_;
};

}  // namespace
}  // namespace kvz

// C linkage and default visibility let the loader find this function by kSoundModuleFactoryName;
// any exception thrown while making the AudioSystem or the module becomes null, and
// LoadSoundModule then reports that the module could not start.
extern "C" __attribute__((visibility("default"))) kvz::SoundModule* kvz_make_sound(const kvz::SoundModuleSetup& setup) {
  try {
    return new kvz::SdlSoundModule(kvz::AudioSystem::Create(setup.program_dir, setup.post, kvz::AudioSystem::kSoundFont,
                                                            setup.module_dir + "/" + kvz::kLiveSynthModule));
  } catch (...) {
    return nullptr;
  }
}
