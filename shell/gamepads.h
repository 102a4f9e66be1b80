#pragma once
// The gamepads plugged in, read through SDL2's game controller API on each frame tick.

#include <map>
#include <memory>

#include "shell/gamepad_mapping.h"

typedef struct _SDL_GameController SDL_GameController;

namespace tandra {

struct SdlFunctions;

// Where the window reads the gamepads from; tests stand in their own.
class GamepadSource {
 public:
  virtual ~GamepadSource() = default;
  // Feeds mapping every gamepad event since the last call, plugging and unplugging included.
  virtual void Poll(GamepadMapping& mapping) = 0;
};

// SDL2's game controllers, and nothing else of SDL: no video, no sound. SDL's library is opened by
// the first of these made. A machine with no gamepad, or where SDL is missing or cannot start,
// simply reports no event.
class SdlGamepads final : public GamepadSource {
 public:
  SdlGamepads();
  ~SdlGamepads() override;
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  bool Started() const { return Running; }
  void Poll(GamepadMapping& mapping) override;

 private:
  const SdlFunctions* Sdl;  // null when SDL's library cannot be used
  bool Running = false;
  std::map<int32_t, SDL_GameController*> Open;  // by SDL's instance id
};

}  // namespace tandra
