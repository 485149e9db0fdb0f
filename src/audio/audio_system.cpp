// Opening and closing the one audio device, and the hook that renders the music into it.
#include "audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdint>
#include <utility>

#include "audio/fluidsynth_player.h"
#include "audio/sdl_mixer_sound.h"
#include "audio/sequencer_control.h"

namespace kvz {

namespace {

constexpr const char* kAppName = "KavolenZ";

// Runs on SDL's audio thread with the mixer's lock held: no Mix_* call may be made from here.
void RenderMusic(void* player, Uint8* stream, int bytes) {
  static_cast<FluidSynthPlayer*>(player)->Render(reinterpret_cast<std::int16_t*>(stream),
                                                 bytes / static_cast<int>(2 * sizeof(std::int16_t)));
}

// SDL loads ALSA's library at run time, and with no sound card that library prints its errors on
// stderr while SDL probes it. Loading it first to hand it a handler that drops them keeps the game
// quiet; the library stays loaded for SDL, which would load it anyway.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
}

// Exactly 44.1 kHz 16-bit stereo (SDL converts for the device if it must), which is what the music
// hook writes.
bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudioDevice(AudioSystem::kSampleRate, AUDIO_S16SYS, 2, AudioSystem::kBufferFrames, nullptr, 0) !=
      0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(1);
  return true;
}

}  // namespace

std::unique_ptr<AudioSystem> AudioSystem::Open(std::string program_dir, Poster post,
                                               std::string soundfont_path) {
  // Without it SDL takes over SIGINT and SIGTERM, and the window would no longer close on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The name desktop volume mixers list the game under.
  SDL_SetHint(SDL_HINT_APP_NAME, kAppName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kAppName);
  QuietAlsa();
  bool opened = OpenMixer();
  if (!opened) {
    // No usable device: the game runs on, silent.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    opened = OpenMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (!opened) return nullptr;
  const char* driver = SDL_GetCurrentAudioDriver();
  std::unique_ptr<AudioSystem> audio(new AudioSystem(std::move(program_dir), std::move(post),
                                                     std::move(soundfont_path), driver ? driver : ""));
  Mix_HookMusic(RenderMusic, audio->player_.get());
  return audio;
}

AudioSystem::AudioSystem(std::string program_dir, Poster post, std::string soundfont_path, std::string driver)
    : driver_(std::move(driver)),
      sound_(std::make_unique<SdlMixerSound>(std::move(program_dir))),
      player_(std::make_unique<FluidSynthPlayer>(std::move(soundfont_path), kSampleRate)),
      sequencer_(std::make_unique<SequencerControl>(*player_, std::move(post))) {}

AudioSystem::~AudioSystem() {
  Close();
  if (warm_thread_.joinable()) warm_thread_.join();
}

void AudioSystem::Close() {
  if (!open_) return;
  open_ = false;
  // Unhooking takes the mixer's lock, so no render is running once it returns.
  Mix_HookMusic(nullptr, nullptr);
  sound_->Shutdown();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Sound& AudioSystem::sound() { return *sound_; }
Music& AudioSystem::music() { return *sequencer_; }
SdlMixerSound& AudioSystem::effects() { return *sound_; }
SequencerControl& AudioSystem::sequencer() { return *sequencer_; }

void AudioSystem::Warm() {
  if (warm_thread_.joinable()) return;
  warm_thread_ = std::thread([player = player_.get()] { player->Warm(); });
}

}  // namespace kvz
