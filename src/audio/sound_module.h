// The sound and the game pads as the game's executable sees them: a module of ours (libkvz-sound.so) that
// holds everything that links SDL, loaded after the window's first paint so that none of SDL
// and the libraries it brings is mapped while the player waits for the window. No SDL type crosses it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "audio/poster.h"
#include "pad_input.h"
#include "ports.h"

namespace kvz {

inline constexpr const char* kSoundModule = "libkvz-sound.so";

class SoundModule {
 public:
  virtual ~SoundModule() = default;
  // The rules' ports; each request opens the device again if it was let go.
  virtual Sound& sound() = 0;
  virtual Music& music() = 0;
  // Starts opening the device on a thread of its own and returns at once; later calls do nothing. An
  // effect asked for before is kept, the last one only, and starts when the device has opened.
  virtual void OpenDevice() = 0;
  // Waits until `until` at the latest for the opening under way; whether the device is open now.
  virtual bool WaitForDevice(std::chrono::steady_clock::time_point until) = 0;
  // While a game runs the device is held open, so an effect starts within one device buffer.
  virtual void HoldDevice(bool hold) = 0;
  // Starts SDL's game controllers with the mappings of `mapping_file` (a missing file is fine); null when
  // they cannot start, and the game plays from the keyboard only. `problems` gets one line for each
  // mappings file found but not used.
  virtual std::unique_ptr<PadSource> OpenPads(const std::string& mapping_file, std::vector<std::string>& problems) = 0;
};

// What the module is made with: the folder of the effects and songs, the queue of the window's thread
// (callable from any thread), and the folder of our modules, where the live synthesiser lies too.
struct SoundModuleSetup {
  std::string program_dir;
  Poster post;
  std::string module_dir;
};

// The module's one export, looked up by name, so it has C linkage. Null when the module cannot be made.
using SoundModuleFactory = SoundModule* (*)(const SoundModuleSetup& setup);
inline constexpr const char* kSoundModuleFactoryName = "kvz_make_sound";

}  // namespace kvz

extern "C" kvz::SoundModule* kvz_make_sound(const kvz::SoundModuleSetup& setup);
