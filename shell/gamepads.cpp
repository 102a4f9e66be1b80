#include "shell/gamepads.h"

#include <SDL.h>

namespace tandra {

namespace {

GamepadButton ButtonOf(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::Right;
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    default: return GamepadButton::Other;
  }
}

GamepadAxis AxisOf(uint8_t axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
    default: return GamepadAxis::Other;
  }
}

}  // namespace

SdlGamepads::SdlGamepads() {
  // The window is Qt's, not SDL's: gamepad events come whichever window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL's own signal handlers would take Ctrl+C from the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  Running = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // The gamepads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events at the first poll.
}

SdlGamepads::~SdlGamepads() {
  if (!Running) return;
  for (auto& [id, controller] : Open) SDL_GameControllerClose(controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::Poll(GamepadMapping& mapping) {
  if (!Running) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
          const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
          if (Open.count(id)) {
            SDL_GameControllerClose(controller);
          } else {
            Open[id] = controller;
          }
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto found = Open.find(event.cdevice.which); found != Open.end()) {
          SDL_GameControllerClose(found->second);
          Open.erase(found);
        }
        mapping.DeviceRemoved(event.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        mapping.ButtonChanged(event.cbutton.which, ButtonOf(event.cbutton.button),
                              event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_CONTROLLERAXISMOTION:
        mapping.AxisMoved(event.caxis.which, AxisOf(event.caxis.axis), event.caxis.value);
        break;
      default: break;
    }
  }
}

}  // namespace tandra
