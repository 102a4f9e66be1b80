#include "shell/stack_view.h"

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/readout_style.h"

namespace tandra {

StackView::StackView(QWidget* parent) : QLabel(parent) {
  StyleAsReadout(*this);
}

void StackView::Show(const Machine& m) {
  QStringList lines;
  for (int i = 0; i < Words; ++i) {
    // The stack wraps at the top of the address space as the CPU's pushes and pops do.
    const int32_t address = (m.SP + 2 * i) & 0xFFFF;
    const int32_t word = ReadMem(m, address) + 256 * ReadMem(m, (address + 1) & 0xFFFF);
    lines << QStringLiteral("%1  %2")
                 .arg(address, 4, 16, QLatin1Char('0'))
                 .arg(word & 0xFFFF, 4, 16, QLatin1Char('0'))
                 .toUpper();
  }
  setText(lines.join(QLatin1Char('\n')));
}

}  // namespace tandra
