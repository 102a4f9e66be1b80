/*
 * Turns Qt key codes into joypad inputs and names, and judges which keys a map may hold. A map is
 * indexed by input, so a lookup walks it and casts the matching index back to the enum. Lookups,
 * names and the duplicate check pass codes through SameKey first, so they agree on what counts as
 * one key. The reserved-key text doubles as the verdict: empty means the key is free.
 */
#include "shell/joypad_keys.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <Qt>

namespace tandra {

namespace {

// The keypad's Enter and Return are one key for the joypad.
int SameKey(int qtKey) { return qtKey == Qt::Key_Enter ? Qt::Key_Return : qtKey; }

}  // namespace

QString JoypadInputName(JoypadInput input) {
  switch (input) {
    case JoypadInput::Right: return QStringLiteral("Right");
    case JoypadInput::Left: return QStringLiteral("Left");
    case JoypadInput::Up: return QStringLiteral("Up");
    case JoypadInput::Down: return QStringLiteral("Down");
    case JoypadInput::A: return QStringLiteral("A");
    case JoypadInput::B: return QStringLiteral("B");
    case JoypadInput::Select: return QStringLiteral("Select");
    case JoypadInput::Start: return QStringLiteral("Start");
  }
  return {};
}

KeyMap DefaultKeyMap() {
  // The position alone ties a key to its input, so this order must follow the enum's.
  return {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Z, Qt::Key_X, Qt::Key_Space, Qt::Key_Return};
}

std::optional<JoypadInput> JoypadInputForKey(const KeyMap& map, int qtKey) {
  const int key = SameKey(qtKey);
  for (int i = 0; i < JoypadInputCount; ++i) {
    // Both sides are folded, so a map holding either Enter matches both; with duplicates the lower
    // input wins.
    if (SameKey(map[i]) == key) return static_cast<JoypadInput>(i);
  }
  return std::nullopt;
}

std::optional<JoypadInput> JoypadInputForKey(int qtKey) {
  static const KeyMap defaults = DefaultKeyMap();
  return JoypadInputForKey(defaults, qtKey);
}

QString ReservedKeyReason(int qtKey) {
  switch (qtKey) {
    case Qt::Key_L:
    case Qt::Key_S:
    case Qt::Key_R:
    case Qt::Key_B:
    case Qt::Key_D:
    case Qt::Key_F:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Menu:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Equal:
      return QCoreApplication::translate("JoypadKeys", "%1 is one of the program's own keys.").arg(KeyName(qtKey));
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      return QCoreApplication::translate("JoypadKeys", "A modifier key cannot be a joypad key.");
    // A map entry left at zero ends here, so IsUsableKeyMap refuses it.
    case 0:
    case Qt::Key_unknown:
      return QCoreApplication::translate("JoypadKeys", "That key has no name the program knows.");
    default: break;
  }
  // F1 to F9 load the saved-state slots and, with Shift, save them.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F9) {
    // Qt numbers the function keys consecutively, so F3 gives slot 3.
    const int slot = qtKey - Qt::Key_F1 + 1;
    return QCoreApplication::translate("JoypadKeys",
                                       "%1 is one of the program's own keys: it loads state slot %2, and Shift+%1 saves it.")
        .arg(KeyName(qtKey))
        .arg(slot);
  }
  // Only F10 to F35 get this far.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) {
    return QCoreApplication::translate("JoypadKeys", "%1 is one of the program's own keys.").arg(KeyName(qtKey));
  }
  return {};
}

QString KeyName(int qtKey) { return QKeySequence(SameKey(qtKey)).toString(QKeySequence::PortableText); }

std::optional<int> KeyFromName(const QString& name) {
  const QKeySequence sequence = QKeySequence::fromString(name, QKeySequence::PortableText);
  // The count is tested first because an empty name gives no sequence[0]; "Ctrl+Z" fails on its
  // modifier.
  if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier) return std::nullopt;
  const int key = sequence[0].key();
  if (key == 0 || key == Qt::Key_unknown) return std::nullopt;
  return SameKey(key);
}

bool IsUsableKeyMap(const KeyMap& map) {
  for (int i = 0; i < JoypadInputCount; ++i) {
    if (!ReservedKeyReason(map[i]).isEmpty()) return false;
    // Looking only at earlier inputs compares each pair once; Enter and Return count as a clash.
    for (int j = 0; j < i; ++j) {
      if (SameKey(map[i]) == SameKey(map[j])) return false;
    }
  }
  return true;
}

}  // namespace tandra
