#include "shell/gamepads.h"

#include <SDL.h>
#include <dlfcn.h>

namespace tandra {

// The few SDL functions the gamepads use, taken from the library once it is open.
struct SdlFunctions {
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_PollEvent) PollEvent = nullptr;
  decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
  decltype(&SDL_GameControllerClose) GameControllerClose = nullptr;
  decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick = nullptr;
  decltype(&SDL_JoystickInstanceID) JoystickInstanceID = nullptr;
};

namespace {

// SDL's library is opened when the gamepads start, not linked to the program: loaded with the
// program, it and the sound and display libraries it needs would be loaded before the window
// shows. Its file name is that of SDL 2's whole series.
constexpr char SdlLibraryName[] = "libSDL2-2.0.so.0";

template <typename Function>
bool Take(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Null when the library is missing or lacks a function; it stays loaded for the rest of the run,
// as SDL expects of a library it has started from.
const SdlFunctions* LoadSdl() {
  static const SdlFunctions* const loaded = []() -> const SdlFunctions* {
    void* library = dlopen(SdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static SdlFunctions functions;
    const bool complete = Take(library, "SDL_SetHint", functions.SetHint) &&
                          Take(library, "SDL_InitSubSystem", functions.InitSubSystem) &&
                          Take(library, "SDL_QuitSubSystem", functions.QuitSubSystem) &&
                          Take(library, "SDL_PollEvent", functions.PollEvent) &&
                          Take(library, "SDL_GameControllerOpen", functions.GameControllerOpen) &&
                          Take(library, "SDL_GameControllerClose", functions.GameControllerClose) &&
                          Take(library, "SDL_GameControllerGetJoystick", functions.GameControllerGetJoystick) &&
                          Take(library, "SDL_JoystickInstanceID", functions.JoystickInstanceID);
    return complete ? &functions : nullptr;
  }();
  return loaded;
}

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

SdlGamepads::SdlGamepads() : Sdl(LoadSdl()) {
  if (!Sdl) return;
  // The window is Qt's, not SDL's: gamepad events come whichever window has the focus.
  Sdl->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL's own signal handlers would take Ctrl+C from the program.
  Sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  Running = Sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // The gamepads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events at the first poll.
}

SdlGamepads::~SdlGamepads() {
  if (!Running) return;
  for (auto& [id, controller] : Open) Sdl->GameControllerClose(controller);
  Sdl->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::Poll(GamepadMapping& mapping) {
  if (!Running) return;
  SDL_Event event;
  while (Sdl->PollEvent(&event)) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* controller = Sdl->GameControllerOpen(event.cdevice.which)) {
          const int32_t id = Sdl->JoystickInstanceID(Sdl->GameControllerGetJoystick(controller));
          if (Open.count(id)) {
            Sdl->GameControllerClose(controller);
          } else {
            Open[id] = controller;
          }
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto found = Open.find(event.cdevice.which); found != Open.end()) {
          Sdl->GameControllerClose(found->second);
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
