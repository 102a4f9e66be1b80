#include "shell/gamepad_mapping.h"

#include <cstdlib>

namespace tandra {

void GamepadMapping::SetSwapAB(bool swapped) {
  if (swapped == SwapAB) return;
  SwapAB = swapped;
  for (auto& [id, device] : Devices) device.Buttons &= static_cast<HeldInputs>(~(Bit(JoypadInput::A) | Bit(JoypadInput::B)));
}

void GamepadMapping::ButtonChanged(int32_t device, GamepadButton button, bool down) {
  HeldInputs bit = 0;
  switch (button) {
    case GamepadButton::Up: bit = Bit(JoypadInput::Up); break;
    case GamepadButton::Down: bit = Bit(JoypadInput::Down); break;
    case GamepadButton::Left: bit = Bit(JoypadInput::Left); break;
    case GamepadButton::Right: bit = Bit(JoypadInput::Right); break;
    case GamepadButton::South: bit = Bit(SwapAB ? JoypadInput::B : JoypadInput::A); break;
    case GamepadButton::East: bit = Bit(SwapAB ? JoypadInput::A : JoypadInput::B); break;
    case GamepadButton::Start: bit = Bit(JoypadInput::Start); break;
    case GamepadButton::Back: bit = Bit(JoypadInput::Select); break;
    case GamepadButton::Other: return;
  }
  HeldInputs& buttons = Devices[device].Buttons;
  buttons = down ? static_cast<HeldInputs>(buttons | bit) : static_cast<HeldInputs>(buttons & ~bit);
}

void GamepadMapping::StickAxis(HeldInputs& stick, int value, JoypadInput negative, JoypadInput positive) {
  const HeldInputs both = Bit(negative) | Bit(positive);
  const HeldInputs toward = value < 0 ? Bit(negative) : Bit(positive);
  const int distance = std::abs(value);
  if (distance >= PressDistance) {
    stick = static_cast<HeldInputs>((stick & ~both) | toward);
  } else if (distance < ReleaseDistance) {
    stick = static_cast<HeldInputs>(stick & ~both);
  } else {
    // Between the two distances a held direction stays held; one held on the other side (the
    // stick flung across the centre between two readings) is let go.
    stick = static_cast<HeldInputs>(stick & ~(both & ~toward));
  }
}

void GamepadMapping::AxisMoved(int32_t device, GamepadAxis axis, int16_t value) {
  if (axis == GamepadAxis::Other) return;
  HeldInputs& stick = Devices[device].Stick;
  if (axis == GamepadAxis::LeftX) {
    StickAxis(stick, value, JoypadInput::Left, JoypadInput::Right);
  } else {
    StickAxis(stick, value, JoypadInput::Up, JoypadInput::Down);
  }
}

void GamepadMapping::DeviceRemoved(int32_t device) { Devices.erase(device); }

HeldInputs GamepadMapping::Held() const {
  HeldInputs held = 0;
  for (const auto& [id, device] : Devices) held |= device.Buttons | device.Stick;
  return held;
}

// Pressing a held input again changes nothing in the machine, so a press is always passed on:
// a key's repeats keep the input pressed whatever else has touched the joypad meanwhile.
InputSources::Change InputSources::Press(Source source, JoypadInput input) {
  (source == Source::Window ? Window : Gamepad) |= Bit(input);
  return Change::Press;
}

InputSources::Change InputSources::Release(Source source, JoypadInput input) {
  HeldInputs& own = source == Source::Window ? Window : Gamepad;
  own = static_cast<HeldInputs>(own & ~Bit(input));
  return (Window | Gamepad) & Bit(input) ? Change::None : Change::Release;
}

}  // namespace tandra
