// The ports that wait for the sound module, and its loading.
#include "audio/sound_module_slot.h"

#include <ostream>
#include <string_view>
#include <utility>

#include "audio/module_loader.h"

namespace kvz {

class SoundModuleSlot::SlotSound final : public Sound {
 public:
  explicit SlotSound(SoundModuleSlot& slot) : slot_(slot) {}
  // Effects come from the rules' tick: once the module is there they go straight to it, with nothing
  // copied or kept on the way.
  void PlayEffect(std::string_view name) override {
    // Before the module is there the name is copied into a std::string, since the view need not
    // outlive this call.
    if (SoundModule* module = slot_.module()) return module->sound().PlayEffect(name);
    slot_.Ask([name = std::string(name)](SoundModule& module) { module.sound().PlayEffect(name); });
  }
  void PlayWaveSync(const std::string& path) override {
    if (SoundModule* module = slot_.module()) return module->sound().PlayWaveSync(path);
    slot_.Ask([path](SoundModule& module) { module.sound().PlayWaveSync(path); });
  }

 private:
  SoundModuleSlot& slot_;
};

class SoundModuleSlot::SlotMusic final : public Music {
 public:
  explicit SlotMusic(SoundModuleSlot& slot) : slot_(slot) {}
  void StartMusic(const std::string& path) override {
    // Music always goes through Ask, which calls straight through once the module is there and
    // otherwise keeps the request in order with the effects.
    slot_.Ask([path](SoundModule& module) { module.music().StartMusic(path); });
  }
  void StopMusic() override {
    slot_.Ask([](SoundModule& module) { module.music().StopMusic(); });
  }

 private:
  SoundModuleSlot& slot_;
};

SoundModuleSlot::SoundModuleSlot()
    : sound_(std::make_unique<SlotSound>(*this)), music_(std::make_unique<SlotMusic>(*this)) {}

SoundModuleSlot::~SoundModuleSlot() = default;

Sound& SoundModuleSlot::sound() { return *sound_; }
Music& SoundModuleSlot::music() { return *music_; }

void SoundModuleSlot::HoldDevice(bool hold) {
  Ask([hold](SoundModule& module) { module.HoldDevice(hold); });
}

// Three states: module present runs the request now; not yet filled keeps it; filled with null
// drops it.
void SoundModuleSlot::Ask(std::function<void(SoundModule&)> request) {
  if (module_) {
    request(*module_);
  } else if (!filled_) {
    waiting_.push_back(std::move(request));
  }
}

void SoundModuleSlot::Fill(std::unique_ptr<SoundModule> module) {
  if (filled_) return;
  // filled_ and module_ are set before the kept requests run, so any Ask they make runs at once
  // instead of joining the queue being replayed; waiting_ is cleared because a moved-from vector's
  // contents are unspecified.
  filled_ = true;
  module_ = std::move(module);
  std::vector<std::function<void(SoundModule&)>> waiting = std::move(waiting_);
  waiting_.clear();
  if (module_)
    for (const auto& request : waiting) request(*module_);
}

// Two failures, each writing one line: no factory entry found, or the factory returning null (as
// kvz_make_sound does when making the module throws).
std::unique_ptr<SoundModule> LoadSoundModule(const std::string& path, const SoundModuleSetup& setup,
                                             std::ostream& errors) {
  std::string why;
  const auto make = ModuleEntry<SoundModuleFactory>(path, kSoundModuleFactoryName, why);
  if (make == nullptr) {
    errors << "kavolenz: no sound and no game pads: " << why << "\n";
    return nullptr;
  }
  std::unique_ptr<SoundModule> module(make(setup));
  if (!module) errors << "kavolenz: no sound and no game pads: " << path << " could not start\n";
  return module;
}

}  // namespace kvz
