// A game controller without hardware: SDL's virtual joystick, attached as a game controller.
#pragma once

#include <SDL.h>

namespace kvz::test {

// A virtual SDL joystick that one test owns. The constructor attaches and opens it, Button and
// Axis set its state, and Unplug or the destructor closes and detaches it.
class VirtualPad {
 public:
  // Needs SDL's joystick subsystem running (SdlGamePads::Open starts it).
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "KavolenZ test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    // If the attach fails, joystick_ stays null, so attached() reports false.
    if (index < 0) return;
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ != nullptr) id_ = SDL_JoystickInstanceID(joystick_);
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
  void Unplug() {
    // An unplugged pad returns here at once, so the destructor does nothing more after an explicit
    // Unplug.
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // Detaching takes a device index rather than the instance id, so the devices are scanned for
    // the one whose instance id matches id_.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

}  // namespace kvz::test
