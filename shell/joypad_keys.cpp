#include "shell/joypad_keys.h"

#include <Qt>

namespace tandra {

std::optional<JoypadInput> JoypadInputForKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return JoypadInput::Start;
    case Qt::Key_Space: return JoypadInput::Select;
    case Qt::Key_Left: return JoypadInput::Left;
    case Qt::Key_Up: return JoypadInput::Up;
    case Qt::Key_Right: return JoypadInput::Right;
    case Qt::Key_Down: return JoypadInput::Down;
    case Qt::Key_X: return JoypadInput::B;
    case Qt::Key_Z: return JoypadInput::A;
    default: return std::nullopt;
  }
}

}  // namespace tandra
