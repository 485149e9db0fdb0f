// Opening and closing the one audio device, and the hook that renders the music into it.
#include "audio/audio_system.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "audio/effect_mixer.h"
#include "audio/sdl_effects.h"
#include "audio/song_player.h"

namespace kvz {

namespace {

constexpr const char* kAppName = "KavolenZ";
using Clock = std::chrono::steady_clock;
// A device opens in a few milliseconds; a request waits this long for one opening again, then goes
// without it.
constexpr auto kReopeningWait = std::chrono::milliseconds(100);
// At the close, how long the fades may take to be mixed at most (two device buffers and some), and one
// device buffer: the time the last one mixed takes to be played.
constexpr Uint64 kCloseFadeWait = 60;
constexpr Uint32 kDeviceBufferMilliseconds = 1000 * AudioSystem::kBufferFrames / AudioSystem::kSampleRate + 1;
// An opening slower than this is not done again: the device is kept open once it is there.
constexpr auto kSlowOpening = std::chrono::milliseconds(500);

// Runs on SDL's audio thread with the device's lock held: nothing here may take it or touch a channel.
void RenderMusic(void* player, Uint8* stream, int bytes) {
  static_cast<SongPlayer*>(player)->Render(reinterpret_cast<std::int16_t*>(stream),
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
bool OpenMixer(MixerDevice& device) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (!device.Open(AudioSystem::kSampleRate, AudioSystem::kBufferFrames)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// Opens the mixer's device, or SDL's silent "dummy" driver when no device opens.
bool OpenMixerOrDummy(MixerDevice& device) {
  if (OpenMixer(device)) return true;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const bool opened = OpenMixer(device);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return opened;
}

// Unhooked first: the channels halted by the close report to nobody.
void CloseMixer(MixerDevice& device) {
  {
    const MixerDevice::Lock lock(device);
    device.mixer().SetFinished(nullptr);
    device.mixer().SetMusic(nullptr, nullptr);
  }
  device.Close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The mixer's end-of-effect callback has no user data; there is one audio system at a time.
std::atomic<AudioSystem*> g_listening{nullptr};

// Runs on SDL's audio thread (or inside a halt, with the device's lock held): only hands the check to the
// window's thread.
void EffectFinished(int) {
  if (AudioSystem* audio = g_listening.load()) audio->QueueIdleCheck();
}

// Runs one request of the game's ports. Whatever goes wrong in it (memory, a thread that cannot start)
// costs that sound and nothing else: no exception reaches the rules.
template <typename Request>
void NothingEscapes(Request&& request) noexcept {
  try {
    request();
  } catch (...) {
  }
}

std::string LiveSynthBesideProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return (program.parent_path() / kLiveSynthModule).string();
}

}  // namespace

// The game's sound port: the effects, with the device opened first.
class AudioSystem::ReopeningSound final : public Sound {
 public:
  ReopeningSound(AudioSystem& audio, SdlEffects& effects) : audio_(audio), effects_(effects) {}
  void PlayEffect(std::string_view name) override {
    NothingEscapes([&] {
      if (audio_.deferred_ || (audio_.opening_ && !audio_.ever_opened_)) {
        audio_.pending_effect_ = std::string(name);
        return;
      }
      if (audio_.Acquire()) effects_.PlayEffect(name);
    });
  }
  void PlayWaveSync(const std::string& path) override {
    NothingEscapes([&] {
      if (audio_.Acquire()) effects_.PlayWaveSync(path);
    });
  }

 private:
  AudioSystem& audio_;
  SdlEffects& effects_;
};

// The game's music port: the player itself, with the device asked for first. A song started while the
// device is still opening plays from the moment it opens. The player loops the song by itself on the
// audio thread, so nothing here hears of its end.
class AudioSystem::ReopeningMusic final : public Music {
 public:
  ReopeningMusic(AudioSystem& audio, SongPlayer& player) : audio_(audio), player_(player) {}
  // A song that cannot open leaves the player with nothing open: silence, and the device free to go.
  void StartMusic(const std::string& path) override {
    NothingEscapes([&] {
      audio_.Acquire();
      if (player_.Open(path)) player_.Play();
    });
  }
  // The pause fades the song out; once closed, the song no longer keeps the device open.
  void StopMusic() override {
    NothingEscapes([&] {
      player_.Pause();
      player_.Close();
    });
  }

 private:
  AudioSystem& audio_;
  SongPlayer& player_;
};

// What the worker thread that opens the device shares with the window's thread.
struct AudioSystem::Opening {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool opened = false;
  // The system is gone or closed: the worker closes what it opened and touches nothing else.
  bool abandoned = false;
  std::string driver;
  Clock::duration took{};
  AudioSystem* system = nullptr;
  SongPlayer* player = nullptr;
  // Shared: a worker whose system has gone still closes what it opened.
  std::shared_ptr<MixerDevice> device;
};

std::unique_ptr<AudioSystem> AudioSystem::Start(std::string program_dir, Poster post, std::string soundfont_path,
                                                std::string live_module) {
  auto audio = Create(std::move(program_dir), std::move(post), std::move(soundfont_path), std::move(live_module));
  audio->OpenDevice();
  return audio;
}

void AudioSystem::OpenDevice() {
  if (!deferred_) return;
  deferred_ = false;
  BeginOpening();
}

std::unique_ptr<AudioSystem> AudioSystem::Create(std::string program_dir, Poster post, std::string soundfont_path,
                                                 std::string live_module) {
  // Without it SDL takes over SIGINT and SIGTERM, and the window would no longer close on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The name desktop volume mixers list the game under.
  SDL_SetHint(SDL_HINT_APP_NAME, kAppName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kAppName);
  QuietAlsa();
  std::unique_ptr<AudioSystem> audio(
      new AudioSystem(std::move(program_dir), std::move(post), std::move(soundfont_path), std::move(live_module)));
  audio->deferred_ = true;
  return audio;
}

std::unique_ptr<AudioSystem> AudioSystem::Open(std::string program_dir, Poster post, std::string soundfont_path,
                                               std::chrono::milliseconds wait, std::string live_module) {
  auto audio = Start(std::move(program_dir), std::move(post), std::move(soundfont_path), std::move(live_module));
  if (!audio->WaitForDevice(Clock::now() + wait)) return nullptr;
  return audio;
}

void AudioSystem::BeginOpening() {
  auto opening = std::make_shared<Opening>();
  opening->system = this;
  opening->player = player_.get();
  opening->device = device_;
  opening_ = opening;
  // Detached: a sound server that never answers keeps it for as long as it likes, and the program's end
  // does not wait for it. Should no thread start, there is no device: the game plays on silently.
  try {
    StartOpeningThread(opening);
  } catch (const std::system_error&) {
    opening->done = true;
  }
}

void AudioSystem::StartOpeningThread(const std::shared_ptr<Opening>& opening) {
  std::thread([opening] {
    const auto started = Clock::now();
    MixerDevice& device = *opening->device;
    const bool opened = OpenMixerOrDummy(device);
    const std::lock_guard lock(opening->mutex);
    if (opening->abandoned) {
      if (opened) CloseMixer(device);
      return;
    }
    if (opened) {
      const char* driver = SDL_GetCurrentAudioDriver();
      opening->driver = driver ? driver : "";
      // Hooked in at once, so a song started while the device was opening is heard from now on.
      g_listening.store(opening->system);
      const MixerDevice::Lock device_lock(device);
      device.mixer().SetMusic(RenderMusic, opening->player);
      device.mixer().SetFinished(EffectFinished);
    }
    opening->opened = opened;
    opening->took = Clock::now() - started;
    opening->done = true;
    opening->finished.notify_all();
  }).detach();
}

bool AudioSystem::WaitForDevice(Clock::time_point until) {
  if (!opening_) return device_open_;
  Opening& opening = *opening_;
  {
    std::unique_lock lock(opening.mutex);
    if (!opening.finished.wait_until(lock, until, [&opening] { return opening.done; })) return false;
    driver_ = opening.driver;
    device_open_ = opening.opened;
    unusable_ = !opening.opened;
    keep_device_ = opening.took > kSlowOpening;
  }
  opening_.reset();
  if (device_open_) {
    ever_opened_ = true;
    sound_->Resume();
    if (!pending_effect_.empty()) sound_->PlayEffect(pending_effect_);
  }
  pending_effect_.clear();
  return device_open_;
}

bool AudioSystem::Acquire() {
  if (!open_ || unusable_) return false;
  OpenDevice();
  if (device_open_) return true;
  if (opening_) return WaitForDevice(Clock::now());
  BeginOpening();
  return WaitForDevice(Clock::now() + kReopeningWait);
}

void AudioSystem::QueueIdleCheck() {
  post_([weak = std::weak_ptr<AudioSystem*>(self_)] {
    if (const auto self = weak.lock()) (*self)->ReleaseIfSilent();
  });
}

void AudioSystem::HoldDevice(bool hold) {
  hold_ = hold;
  if (!hold) {
    QueueIdleCheck();
    return;
  }
  if (!open_ || unusable_ || deferred_ || device_open_) return;
  // Opening takes a few milliseconds on its own thread; the next request finds the device there.
  if (!opening_) BeginOpening();
}

void AudioSystem::ReleaseIfSilent() {
  if (!open_ || !device_open_ || keep_device_ || hold_ || sound_->Playing() || player_->HasSong()) return;
  g_listening.store(nullptr);
  sound_->Suspend();
  CloseMixer(*device_);
  device_open_ = false;
}

AudioSystem::AudioSystem(std::string program_dir, Poster post, std::string soundfont_path, std::string live_module)
    : post_(std::move(post)),
      self_(std::make_shared<AudioSystem*>(this)),
      device_(std::make_shared<MixerDevice>()),
      sound_(std::make_unique<SdlEffects>(std::move(program_dir), *device_)),
      player_(std::make_unique<SongPlayer>(live_module.empty() ? LiveSynthBesideProgram() : std::move(live_module),
                                           std::move(soundfont_path), kSampleRate)),
      reopening_sound_(std::make_unique<ReopeningSound>(*this, *sound_)),
      reopening_music_(std::make_unique<ReopeningMusic>(*this, *player_)) {}

AudioSystem::~AudioSystem() { Close(); }

void AudioSystem::Close() {
  if (!open_) return;
  open_ = false;
  self_.reset();
  if (opening_) {
    const std::lock_guard lock(opening_->mutex);
    opening_->abandoned = true;
    // Opened but not yet taken over: its hooks point here, so it is closed now like an adopted one.
    if (opening_->done && opening_->opened) device_open_ = true;
  }
  opening_.reset();
  g_listening.store(nullptr);
  if (device_open_) {
    // The song and the effect that sound fade out, and are mixed and handed to the device, before it
    // closes: a wave stopped mid-swing clicks.
    player_->Pause();
    sound_->FadeOutAll();
    const Uint64 give_up = SDL_GetTicks64() + kCloseFadeWait;
    while ((player_->FadeFramesLeft() > 0 || sound_->Fading()) && SDL_GetTicks64() < give_up) SDL_Delay(1);
    SDL_Delay(kDeviceBufferMilliseconds);
    // Unhooking takes the device's lock, so no render is running once it is done.
    {
      const MixerDevice::Lock lock(*device_);
      device_->mixer().SetMusic(nullptr, nullptr);
    }
    sound_->Shutdown();
    CloseMixer(*device_);
    device_open_ = false;
  } else {
    sound_->Shutdown();
  }
}

Sound& AudioSystem::sound() { return *reopening_sound_; }
Music& AudioSystem::music() { return *reopening_music_; }
SdlEffects& AudioSystem::effects_for_tests() { return *sound_; }

SongPlayer& AudioSystem::player() { return *player_; }

}  // namespace kvz
