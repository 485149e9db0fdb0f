// Opening and closing the one audio device, and the hook that renders the music into it.
#include "audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>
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
  Mix_AllocateChannels(SdlMixerSound::kChannels);
  return true;
}

// Opens the mixer, or SDL's silent "dummy" driver when no device opens.
bool OpenMixerOrDummy() {
  if (OpenMixer()) return true;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const bool opened = OpenMixer();
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return opened;
}

void CloseMixer() {
  Mix_ChannelFinished(nullptr);
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The mixer's end-of-effect callback has no user data; there is one audio system at a time.
std::atomic<AudioSystem*> g_listening{nullptr};

// Runs on SDL's audio thread (or inside Mix_HaltChannel): only hands the check to the window's thread.
void EffectFinished(int) {
  if (AudioSystem* audio = g_listening.load()) audio->QueueIdleCheck();
}

}  // namespace

// The game's sound port: the effects, with the device opened first.
class AudioSystem::KeptOpenSound final : public Sound {
 public:
  KeptOpenSound(AudioSystem& audio, SdlMixerSound& effects) : audio_(audio), effects_(effects) {}
  void PlayEffect(std::string_view name) override {
    if (audio_.Acquire()) effects_.PlayEffect(name);
  }
  void PlayWaveSync(const std::string& path) override {
    if (audio_.Acquire()) effects_.PlayWaveSync(path);
  }

 private:
  AudioSystem& audio_;
  SdlMixerSound& effects_;
};

// The game's music port: the sequencer, with the device opened before a song starts.
class AudioSystem::KeptOpenMusic final : public Music {
 public:
  KeptOpenMusic(AudioSystem& audio, Music& sequencer) : audio_(audio), sequencer_(sequencer) {}
  void StartMusic(const std::string& path) override {
    audio_.Acquire();
    sequencer_.StartMusic(path);
  }
  void StopMusic() override { sequencer_.StopMusic(); }

 private:
  AudioSystem& audio_;
  Music& sequencer_;
};

std::unique_ptr<AudioSystem> AudioSystem::Open(std::string program_dir, Poster post,
                                               std::string soundfont_path) {
  // Without it SDL takes over SIGINT and SIGTERM, and the window would no longer close on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The name desktop volume mixers list the game under.
  SDL_SetHint(SDL_HINT_APP_NAME, kAppName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kAppName);
  QuietAlsa();
  // No usable device: the game runs on, silent.
  if (!OpenMixerOrDummy()) return nullptr;
  const char* driver = SDL_GetCurrentAudioDriver();
  std::unique_ptr<AudioSystem> audio(new AudioSystem(std::move(program_dir), std::move(post),
                                                     std::move(soundfont_path), driver ? driver : ""));
  audio->Listen();
  return audio;
}

void AudioSystem::Listen() {
  Mix_HookMusic(RenderMusic, player_.get());
  g_listening.store(this);
  Mix_ChannelFinished(EffectFinished);
}

bool AudioSystem::Acquire() {
  if (!open_) return false;
  if (device_open_) return true;
  if (!OpenMixerOrDummy()) return false;
  device_open_ = true;
  sound_->Resume();
  Listen();
  return true;
}

void AudioSystem::QueueIdleCheck() {
  post_([weak = std::weak_ptr<AudioSystem*>(self_)] {
    if (const auto self = weak.lock()) (*self)->ReleaseIfSilent();
  });
}

void AudioSystem::ReleaseIfSilent() {
  if (!open_ || !device_open_ || sound_->Playing() || player_->HasSong()) return;
  g_listening.store(nullptr);
  sound_->Suspend();
  CloseMixer();
  device_open_ = false;
}

AudioSystem::AudioSystem(std::string program_dir, Poster post, std::string soundfont_path, std::string driver)
    : driver_(std::move(driver)),
      post_(post),
      self_(std::make_shared<AudioSystem*>(this)),
      sound_(std::make_unique<SdlMixerSound>(std::move(program_dir))),
      player_(std::make_unique<FluidSynthPlayer>(std::move(soundfont_path), kSampleRate)),
      sequencer_(std::make_unique<SequencerControl>(*player_, std::move(post))),
      kept_sound_(std::make_unique<KeptOpenSound>(*this, *sound_)),
      kept_music_(std::make_unique<KeptOpenMusic>(*this, *sequencer_)) {}

AudioSystem::~AudioSystem() {
  Close();
  if (warm_thread_.joinable()) warm_thread_.join();
}

void AudioSystem::Close() {
  if (!open_) return;
  open_ = false;
  self_.reset();
  g_listening.store(nullptr);
  if (device_open_) {
    // Unhooking takes the mixer's lock, so no render is running once it returns.
    Mix_HookMusic(nullptr, nullptr);
    sound_->Shutdown();
    CloseMixer();
    device_open_ = false;
  } else {
    sound_->Shutdown();
  }
}

Sound& AudioSystem::sound() { return *kept_sound_; }
Music& AudioSystem::music() { return *kept_music_; }
SdlMixerSound& AudioSystem::effects() { return *sound_; }
SequencerControl& AudioSystem::sequencer() { return *sequencer_; }

void AudioSystem::Warm() {
  if (warm_thread_.joinable()) return;
  warm_thread_ = std::thread([player = player_.get()] { player->Warm(); });
}

}  // namespace kvz
