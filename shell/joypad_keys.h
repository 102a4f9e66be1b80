#pragma once
// The keys of the Game Boy's joypad on the keyboard.

#include <optional>

namespace tandra {

enum class JoypadInput { Right, Left, Up, Down, A, B, Select, Start };

// The input a Qt key code presses: the arrows, Z for A, X for B, Space for Select and Enter
// (either one) for Start. Letters come as their one key code whatever the Shift state.
std::optional<JoypadInput> JoypadInputForKey(int qtKey);

}  // namespace tandra
