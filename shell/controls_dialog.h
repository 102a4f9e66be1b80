#pragma once
// The Controls dialog: the eight joypad inputs with their keys. A click on an input's key button
// waits for the next key pressed, which becomes that input's key unless another input has it or
// it is one of the program's own keys (a short message says which); Escape stops the wait.
// "Restore Defaults" puts back the default keys, and a box chooses the gamepad's A/B layout.

#include <QDialog>
#include <array>
#include <optional>

#include "shell/joypad_keys.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tandra {

class ControlsDialog final : public QDialog {
  Q_OBJECT

 public:
  ControlsDialog(const KeyMap& keys, bool gamepadSwapsAB, QWidget* owner);

  KeyMap Keys() const { return Chosen; }
  bool GamepadSwapsAB() const;
  // The input whose new key is awaited, if any.
  std::optional<JoypadInput> Awaiting() const { return Waiting; }
  // What happens to a key pressed while an input waits for one: it becomes the input's key, or is
  // refused with the message shown; true when taken.
  bool TakeKey(int qtKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Await(JoypadInput input);
  void StopWaiting();
  void RestoreDefaults();
  void ShowKeys();

  KeyMap Chosen;
  std::optional<JoypadInput> Waiting;
  std::array<QPushButton*, JoypadInputCount> KeyButtons{};
  QLabel* Message;
  QCheckBox* SwapBox;
};

}  // namespace tandra
