#pragma once
// The keys of the Game Boy's joypad on the keyboard: the map from each input to its key, the
// default map, and the keys the program keeps for itself.

#include <QString>
#include <array>
#include <optional>

namespace tandra {

enum class JoypadInput { Right, Left, Up, Down, A, B, Select, Start };
constexpr int JoypadInputCount = 8;

// The input's name as the Controls dialog and the settings file spell it ("Right", ..., "Start").
QString JoypadInputName(JoypadInput input);

// One Qt key code per input, in JoypadInput's order. Keys are taken whatever the modifiers, so a
// letter is its one key code whatever the Shift state.
using KeyMap = std::array<int, JoypadInputCount>;

// The arrows, Z for A, X for B, Space for Select and Enter for Start.
KeyMap DefaultKeyMap();

// The input a Qt key code presses in map. The keypad's Enter is the same key as Return, so that
// either one presses the input mapped to Enter.
std::optional<JoypadInput> JoypadInputForKey(const KeyMap& map, int qtKey);
// The same in the default map.
std::optional<JoypadInput> JoypadInputForKey(int qtKey);

// Why a key cannot be a joypad key, or empty when it can: the program's own keys (L, S, R, and
// B, D, F of Shift+B, Shift+D, Shift+F; the function keys, F1 to F9 loading and with Shift
// saving the state slots; Backspace, Tab, Escape, the Menu key, and plus and minus of Ctrl+plus
// and Ctrl+minus), the modifiers, and keys with no name.
QString ReservedKeyReason(int qtKey);

// A key's portable name ("Z", "Return", "Left"), and the key a name stands for (none for a name
// that is not one plain key).
QString KeyName(int qtKey);
std::optional<int> KeyFromName(const QString& name);

// True when every key of map may be a joypad key and no key serves two inputs.
bool IsUsableKeyMap(const KeyMap& map);

}  // namespace tandra
