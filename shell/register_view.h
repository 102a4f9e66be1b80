#pragma once
// The CPU registers, the flags this machine keeps, IME, the ROM bank and the LCD and interrupt
// registers, all in hex. The registers are edited in place: a register's box takes hex digits up
// to its width and Enter writes them (Escape, or leaving the box, drops the edit); the flags and
// IME are boxes to tick. The owner does the edit on the machine.

#include <QCoreApplication>
#include <QWidget>
#include <array>
#include <functional>

#include "debug/edits.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tandra {

struct Machine;

class RegisterView final : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(RegisterView)

 public:
  explicit RegisterView(QWidget* parent);
  // Shows the machine; a box being edited keeps what is typed in it.
  void Show(const Machine& m);
  // Everything shown, as lines of text ("A 05  B 00  C 13  D 00", ...).
  QString Text() const { return text; }
  // The box of a register (A to L, SP, PC), or the tick box of a flag or IME.
  QLineEdit* Field(debug::RegisterName r) const;
  QCheckBox* Flag(debug::RegisterName r) const;
  // Told a register and the text entered for it ("1" or "0" for a flag).
  std::function<void(debug::RegisterName, const QString&)> Edited;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int Fields = 9;  // A B C D E H L SP PC
  static constexpr int Flags = 3;   // Z C IME
  std::array<QLineEdit*, Fields> fields{};
  std::array<QCheckBox*, Flags> flags{};
  QLabel* bank;
  QLabel* io;
  QString text;
  std::array<int32_t, Fields> shown{};
};

}  // namespace tandra
