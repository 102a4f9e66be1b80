#pragma once
// What a gamepad's events do to the joypad, free of any gamepad library so that tests feed it
// made-up events: the cross pad and the left stick are the directions, the south and east face
// buttons are A and B (or B and A), Start and Back are Start and Select. Several gamepads may be
// plugged in; an input is held while any of them holds it.

#include <array>
#include <cstdint>
#include <map>

#include "shell/joypad_keys.h"

namespace tandra {

enum class GamepadButton { Up, Down, Left, Right, South, East, Start, Back, Other };
enum class GamepadAxis { LeftX, LeftY, Other };

// The set of held joypad inputs, one bit per input in JoypadInput's order.
using HeldInputs = uint8_t;
constexpr HeldInputs Bit(JoypadInput input) { return static_cast<HeldInputs>(1u << static_cast<int>(input)); }

class GamepadMapping final {
 public:
  // A stick presses its direction past PressDistance from the centre and lets it go only back
  // inside ReleaseDistance, so that a stick resting near the edge does not flicker.
  static constexpr int PressDistance = 16000;
  static constexpr int ReleaseDistance = 12000;

  // False: south is A and east is B. True: south is B and east is A. A change lets go of the
  // face buttons held, so that no input stays held by a button that no longer means it.
  void SetSwapAB(bool swapped);
  bool SwapsAB() const { return SwapAB; }

  void ButtonChanged(int32_t device, GamepadButton button, bool down);
  // value runs from -32768 (left, up) to 32767 (right, down).
  void AxisMoved(int32_t device, GamepadAxis axis, int16_t value);
  // A gamepad unplugged lets go of everything it held.
  void DeviceRemoved(int32_t device);
  void Clear() { Devices.clear(); }

  HeldInputs Held() const;

 private:
  struct Device {
    HeldInputs Buttons = 0;
    HeldInputs Stick = 0;
  };
  static void StickAxis(HeldInputs& stick, int value, JoypadInput negative, JoypadInput positive);

  std::map<int32_t, Device> Devices;
  bool SwapAB = false;
};

// The joypad inputs held by the window (keyboard and mouse) and by the gamepads, merged: an input
// is pressed whenever one of them presses it and released when the last one lets it go.
class InputSources final {
 public:
  enum class Source { Window, Gamepad };
  // Each returns the change to make to the machine's joypad: a press, a release, or none.
  enum class Change { None, Press, Release };
  Change Press(Source source, JoypadInput input);
  Change Release(Source source, JoypadInput input);
  HeldInputs HeldBy(Source source) const { return source == Source::Window ? Window : Gamepad; }

 private:
  HeldInputs Window = 0;
  HeldInputs Gamepad = 0;
};

}  // namespace tandra
