// SDL's controller events turned into pad commands. Only the controller subsystem is started (no
// video), so SDL's events are read by pumping them from the window's poll.
#include "sdl_game_pads.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "key_codes.h"
#include "mapping_file.h"

namespace kvz {

struct SdlGamePads::Pad {
  SDL_GameController* controller = nullptr;
  // The d-pad's buttons now down, in the order left, up, right, down.
  std::array<bool, 4> dpad{};
  StickDirection stick;
  DirectionRepeat repeat;
  int stick_x = 0;
  int stick_y = 0;

  // What is still held once `released` is let go: another d-pad button, else the stick.
  PadDirection StillHeld() const {
    for (int d = 0; d < 4; ++d)
      if (dpad[static_cast<std::size_t>(d)]) return static_cast<PadDirection>(d + 1);
    return stick.held();
  }
};

namespace {

PadDirection DpadDirection(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadDirection::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadDirection::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadDirection::kRight;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadDirection::kDown;
    default: return PadDirection::kNone;
  }
}

}  // namespace

std::unique_ptr<SdlGamePads> SdlGamePads::Open(const std::string& mapping_file, const std::string& device_folder) {
  // SDL must not take SIGINT and SIGTERM from the window's own handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // There is no SDL window to have the focus: the pad belongs to the game whichever window is active.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  std::unique_ptr<SdlGamePads> pads(new SdlGamePads);
  // Before the subsystem starts, so controllers already plugged in are seen with these mappings.
  // SDL itself adds those of SDL_GAMECONTROLLERCONFIG when it starts.
  pads->AddMappingsFrom(mapping_file);
  // SDL would open the file this names itself when the subsystem starts, and wait there for ever on a
  // FIFO: it is read here within the same bounds instead, and the variable cleared first.
  if (const char* named = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE")) {
    const std::string path = named;
    ::unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    pads->AddMappingsFrom(path);
  }
  // Watched before SDL lists the pads present, so one plugged in meanwhile is not missed.
  pads->device_watch_ = std::make_unique<DeviceFolderWatch>(device_folder);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  // Controllers present now arrive as device-added events at the first poll.
  return pads;
}

void SdlGamePads::AddMappingsFrom(const std::string& path) {
  MappingText text = ReadMappingFile(path);
  if (!text.problem.empty())
    mapping_problems_.push_back(path + ": " + text.problem + "; its pad mappings are not used");
  if (text.bytes.empty()) return;
  if (SDL_RWops* bytes = SDL_RWFromConstMem(text.bytes.data(), static_cast<int>(text.bytes.size())))
    file_mappings_ += std::max(0, SDL_GameControllerAddMappingsFromRW(bytes, 1));
}

SdlGamePads::~SdlGamePads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad->controller);
  pads_.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamePads::Add(int device_index) {
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (controller == nullptr) return;
  const std::int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads_.count(id) != 0) {
    // Already open (seen both at the start and as an event): SDL counts opens, so close the extra one.
    SDL_GameControllerClose(controller);
    return;
  }
  auto pad = std::make_unique<Pad>();
  pad->controller = controller;
  pads_.emplace(id, std::move(pad));
}

void SdlGamePads::Remove(std::int32_t instance_id) {
  const auto found = pads_.find(instance_id);
  if (found == pads_.end()) return;
  SDL_GameControllerClose(found->second->controller);
  pads_.erase(found);
}

std::vector<PadCommand> SdlGamePads::Poll(std::int64_t now_ms) {
  if (device_watch_ && device_watch_->Drain()) last_hot_plug_ms_ = now_ms;
  std::vector<PadCommand> commands;
  auto key = [&commands](std::int16_t code) {
    if (code != keys::kNone) commands.push_back({PadCommand::Kind::kKey, code});
  };
  SDL_GameControllerUpdate();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED) > 0) {
    last_input_ms_ = now_ms;
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED: Add(event.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: Remove(event.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        const auto found = pads_.find(event.cbutton.which);
        if (found == pads_.end()) break;
        Pad& pad = *found->second;
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        const Uint8 button = event.cbutton.button;
        if (const PadDirection direction = DpadDirection(button); direction != PadDirection::kNone) {
          pad.dpad[static_cast<std::size_t>(direction) - 1] = down;
          if (down)
            key(pad.repeat.Push(direction, now_ms));
          else
            pad.repeat.Release(direction, pad.StillHeld(), now_ms);
          break;
        }
        if (!down) break;
        if (button == SDL_CONTROLLER_BUTTON_START) commands.push_back({PadCommand::Kind::kStart, 0});
        if (button == SDL_CONTROLLER_BUTTON_BACK) commands.push_back({PadCommand::Kind::kBack, 0});
        if (button == SDL_CONTROLLER_BUTTON_A) commands.push_back({PadCommand::Kind::kAccept, 0});
        if (button == SDL_CONTROLLER_BUTTON_B) commands.push_back({PadCommand::Kind::kCancel, 0});
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        const auto found = pads_.find(event.caxis.which);
        if (found == pads_.end()) break;
        Pad& pad = *found->second;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
          pad.stick_x = event.caxis.value;
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
          pad.stick_y = event.caxis.value;
        else
          break;
        const PadDirection before = pad.stick.held();
        const PadDirection after = pad.stick.Update(pad.stick_x, pad.stick_y);
        if (after == before) break;
        if (after != PadDirection::kNone)
          key(pad.repeat.Push(after, now_ms));
        else
          pad.repeat.Release(before, pad.StillHeld(), now_ms);
        break;
      }
      default: break;
    }
  }
  // Nobody else reads SDL's queue (the joystick events behind the controller ones, the sound
  // device's reports), so it is emptied here lest it grow for the whole run.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (auto& [id, pad] : pads_) key(pad->repeat.Due(now_ms));
  return commands;
}

int SdlGamePads::PollDelayMs(std::int64_t now_ms) const {
  if (pads_.empty()) {
    if (wake_fd() < 0) return kLookForPadsMs;
    return now_ms - last_hot_plug_ms_ < kHotPlugSettleMs ? kRestingPollMs : kUntilWoken;
  }
  bool held = false;
  int delay = kPollPadsMs;
  for (const auto& [id, pad] : pads_) {
    const std::int64_t until = pad->repeat.UntilNext(now_ms);
    held |= until >= 0;
    if (until >= 0 && until < delay) delay = static_cast<int>(until);
  }
  if (!held && now_ms - last_input_ms_ >= kActiveMs) return kRestingPollMs;
  return delay;
}

}  // namespace kvz
