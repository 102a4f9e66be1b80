#pragma once
// The CPU registers, the flags this machine keeps, IME, the ROM bank and the LCD and interrupt
// registers, all in hex.

#include <QLabel>

namespace tandra {

struct Machine;

class RegisterView final : public QLabel {
 public:
  explicit RegisterView(QWidget* parent);
  void Show(const Machine& m);
};

}  // namespace tandra
