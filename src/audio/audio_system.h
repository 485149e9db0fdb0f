// The game's audio: one SDL device whose mixer carries the wave effects over the music.
//
// The music loop, end to end:
// - Start: the game's StartMusic reaches ReopeningMusic (audio_system.cpp), which asks for the device,
//   has the SongPlayer (song_player.h) open the song and plays it from its start. A song that cannot
//   open leaves nothing open: the game goes on in silence.
// - Play: nothing runs by itself. SDL's audio thread pulls the samples through the mixer's music hook,
//   and each pull renders the player forward by as many frames as the samples cover.
// - The end: the pull that renders the last frame starts the song again from its start in the same
//   block of samples, so the loop has no gap a listener could hear and needs nobody on the window's
//   thread.
// - Stop: StopMusic pauses the song, which fades it out over 10 ms, and closes it.
// ReopeningSound and ReopeningMusic (audio_system.cpp) are the ports the game holds: each request opens
// the device again first when it was let go while silent.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "audio/poster.h"
#include "ports.h"

namespace kvz {

class MixerDevice;
class SdlEffects;
class SongPlayer;

class AudioSystem {
 public:
  // The device's sample rate and its buffer: 1024 frames at 44.1 kHz, so an effect starts within 23 ms.
  static constexpr int kSampleRate = 44100;
  static constexpr int kBufferFrames = 1024;
  // Debian's General MIDI soundfont (package timgm6mb-soundfont): small, and loads in tens of ms.
  static constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

  // Starts opening the sound device on a thread of its own, or SDL's silent "dummy" driver when there is
  // no usable one, and returns at once: a sound server that never answers must not hold the window.
  // Effects are read from `program_dir`; `post` queues the check for an idle device, made when an
  // effect ends, on the window's thread and must be callable from any thread.
  // A song with no sound rendered from it is synthesised live by the module at `live_module` (empty:
  // the one beside the executable), with the soundfont at `soundfont_path`.
  static std::unique_ptr<AudioSystem> Start(std::string program_dir, Poster post,
                                            std::string soundfont_path = kSoundFont, std::string live_module = {});
  // Like Start, but opens nothing until OpenDevice: the window can be up before any of the sound stack
  // runs. An effect asked for meanwhile (the title sound) is kept, the last one only, and starts when
  // the device has opened.
  static std::unique_ptr<AudioSystem> Create(std::string program_dir, Poster post,
                                             std::string soundfont_path = kSoundFont, std::string live_module = {});
  // Starts opening the device of a system made by Create; later calls do nothing.
  void OpenDevice();
  // Start, then waits up to `wait` for the device; null when none opened by then (the tests' way in).
  static std::unique_ptr<AudioSystem> Open(std::string program_dir, Poster post,
                                           std::string soundfont_path = kSoundFont,
                                           std::chrono::milliseconds wait = std::chrono::seconds(10),
                                           std::string live_module = {});
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The game's ports. Each request opens the device again if it was let go.
  Sound& sound();
  Music& music();
  // The wave effects behind `sound()`, without its reopening of the device: the tests play through it
  // and ask whether an effect is sounding. The game itself goes through `sound()`.
  SdlEffects& effects_for_tests();

  // The music player, for tests: whether the open song is streamed or synthesised live.
  SongPlayer& player();
  // While a game runs the device is held open, music or not, so an effect starts within one device
  // buffer of its request instead of waiting for the device to open again.
  void HoldDevice(bool hold);
  // Fades the music and any sounding effect out, stops every sound and closes the device; the ports stay
  // usable and do nothing. Idempotent; the
  // destructor calls it.
  void Close();
  // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", "disk", ...).
  const std::string& driver() const { return driver_; }

  // Waits until `until` at the latest for an opening under way, and takes the device over if it has
  // opened; whether the device is open now.
  bool WaitForDevice(std::chrono::steady_clock::time_point until);

  // An open device costs CPU time even when it plays silence (SDL feeds the sound server ~43 times a
  // second), so it is let go whenever nothing sounds and no song is open (the title screen, after a game
  // over) and opened again, in a few milliseconds, by the next request. The opening runs on a thread of
  // its own; the request waits for it a short while only, and is skipped if the device is not there by
  // then. A song started meanwhile plays from the moment the device opens.
  // Whether the device is open, starting to open it again if it was let go.
  bool Acquire();
  // Lets the device go if no effect sounds and no song is open, and if it opened quickly: a device
  // that took long (a sound server slow to answer) is kept, so no later request waits on it again.
  // Runs on the window's thread; the end of every effect queues it there.
  void ReleaseIfSilent();
  bool device_open() const { return device_open_; }
  // Queues ReleaseIfSilent on the window's thread; callable from any thread.
  void QueueIdleCheck();

 private:
  AudioSystem(std::string program_dir, Poster post, std::string soundfont_path, std::string live_module);
  // Starts opening the device on a worker thread.
  void BeginOpening();

  struct Opening;
  static void StartOpeningThread(const std::shared_ptr<Opening>& opening);

  class ReopeningSound;
  class ReopeningMusic;

  std::string driver_;
  Poster post_;
  bool open_ = true;
  bool device_open_ = false;
  // Not even the silent driver opened: there is nothing to wait for.
  bool unusable_ = false;
  bool keep_device_ = false;
  // Made by Create and not yet told to open the device, and the effect asked for meanwhile.
  bool deferred_ = false;
  bool ever_opened_ = false;
  bool hold_ = false;
  std::string pending_effect_;
  // The opening under way, shared with its worker thread; null when none is.
  std::shared_ptr<Opening> opening_;
  // Queued idle checks hold it weakly, so one that runs after the system is gone does nothing.
  std::shared_ptr<AudioSystem*> self_;
  // Shared with the worker that opens it, which may outlive the system.
  std::shared_ptr<MixerDevice> device_;
  std::unique_ptr<SdlEffects> sound_;
  std::unique_ptr<SongPlayer> player_;
  std::unique_ptr<ReopeningSound> reopening_sound_;
  std::unique_ptr<ReopeningMusic> reopening_music_;
};

}  // namespace kvz
