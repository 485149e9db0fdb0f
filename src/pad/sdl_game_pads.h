// Game controllers through SDL's game-controller API: plugged in before the start or later, each
// turned into the window's pad commands.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device_folder_watch.h"
#include "pad_input.h"

namespace kvz {

class SdlGamePads final : public PadSource {
 public:
  // While no controller is connected the window waits until the device folder changes, then looks for
  // a new pad four times a second for a few seconds (udev gives a new node its permissions, and SDL hears
  // of it, a moment after the node appears). Where the folder cannot be watched it looks every two
  // seconds instead. With one connected it polls often enough that a press shows within a frame or two
  // while the player is using the pad (any input in the last two seconds, or a direction held), and four
  // times a second once the pad rests, since each poll costs a little CPU time on an idle screen: the
  // first press after a rest may wait up to a quarter of a second.
  static constexpr int kLookForPadsMs = 2000;
  static constexpr std::int64_t kHotPlugSettleMs = 3000;
  static constexpr int kPollPadsMs = 10;
  static constexpr int kRestingPollMs = 250;
  static constexpr std::int64_t kActiveMs = 2000;

  // Loads the mappings in `mapping_file` (SDL's gamecontrollerdb.txt format; a missing file is fine),
  // those of the file SDL_GAMECONTROLLERCONFIG_FILE names (then clears it) and those of
  // SDL_GAMECONTROLLERCONFIG, then starts SDL's controller subsystem. Null when that
  // fails: the game then plays from the keyboard only. `device_folder` is where new pads appear; the
  // tests name a folder of their own.
  static std::unique_ptr<SdlGamePads> Open(const std::string& mapping_file,
                                           const std::string& device_folder = "/dev/input");
  ~SdlGamePads() override;
  SdlGamePads(const SdlGamePads&) = delete;
  SdlGamePads& operator=(const SdlGamePads&) = delete;

  std::vector<PadCommand> Poll(std::int64_t now_ms) override;
  int PollDelayMs(std::int64_t now_ms) const override;
  int connected() const override { return static_cast<int>(pads_.size()); }
  int wake_fd() const override { return device_watch_ ? device_watch_->fd() : -1; }
  // How many mappings the files gave (for the tests and the note).
  int file_mappings() const { return file_mappings_; }
  // One line for each mappings file that exists but was not used, naming it and saying why.
  const std::vector<std::string>& mapping_problems() const { return mapping_problems_; }

 private:
  struct Pad;
  SdlGamePads() = default;
  // Hands SDL the mappings of the file at `path`, read within bounds.
  void AddMappingsFrom(const std::string& path);
  void Add(int device_index);
  void Remove(std::int32_t instance_id);

  // By SDL's instance id, which stays unique for the whole run.
  std::map<std::int32_t, std::unique_ptr<Pad>> pads_;
  int file_mappings_ = 0;
  std::vector<std::string> mapping_problems_;
  // When a pad last sent anything or was plugged in.
  std::int64_t last_input_ms_ = -kActiveMs;
  std::unique_ptr<DeviceFolderWatch> device_watch_;
  // When the device folder last changed.
  std::int64_t last_hot_plug_ms_ = -kHotPlugSettleMs;
};

}  // namespace kvz
