// The rules' sound and music ports in front of the sound module, which the game loads only after its
// window's first paint: what the rules ask before (the title sound at the load, a song) is kept and
// handed to the module in the order it was asked, so it sounds as soon as the device is there. Without
// the module the game plays silently.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_module.h"
#include "ports.h"

namespace kvz {

class SoundModuleSlot {
 public:
  SoundModuleSlot();
  ~SoundModuleSlot();
  SoundModuleSlot(const SoundModuleSlot&) = delete;
  SoundModuleSlot& operator=(const SoundModuleSlot&) = delete;

  Sound& sound();
  Music& music();
  // While a game runs the module holds the device open.
  void HoldDevice(bool hold);

  // Hands the ports over to `module`, first with every request kept meanwhile, in order; null (the module
  // is missing) drops them and every later one. The first call only counts.
  void Fill(std::unique_ptr<SoundModule> module);
  // The module, once filled; null before, and for good when it was missing.
  SoundModule* module() const { return module_.get(); }

 private:
  class SlotSound;
  class SlotMusic;
  // Runs `request` on the module, keeps it while the slot is empty, drops it once the slot stays empty.
  void Ask(std::function<void(SoundModule&)> request);

  bool filled_ = false;
  std::unique_ptr<SoundModule> module_;
  std::vector<std::function<void(SoundModule&)>> waiting_;
  std::unique_ptr<SlotSound> sound_;
  std::unique_ptr<SlotMusic> music_;
};

// Loads the sound module at `path` and makes it with `setup`; null, with one line on `errors` saying
// why, when it cannot be loaded or made.
std::unique_ptr<SoundModule> LoadSoundModule(const std::string& path, const SoundModuleSetup& setup,
                                             std::ostream& errors);

}  // namespace kvz
