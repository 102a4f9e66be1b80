#include "shell/register_view.h"

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/readout_style.h"

namespace tandra {

namespace {

QString Hex(int32_t value, int digits) { return QStringLiteral("%1").arg(value & 0xFFFF, digits, 16, QLatin1Char('0')).toUpper(); }

QString Io(const Machine& m, const char* name, int32_t address) {
  return QStringLiteral("%1 %2").arg(QLatin1String(name), -4).arg(Hex(ReadMem(m, address), 2));
}

}  // namespace

RegisterView::RegisterView(QWidget* parent) : QLabel(parent) {
  StyleAsReadout(*this);
}

void RegisterView::Show(const Machine& m) {
  QStringList lines;
  lines << QStringLiteral("A %1  B %2  C %3  D %4").arg(Hex(m.A, 2), Hex(m.B, 2), Hex(m.C, 2), Hex(m.D, 2));
  lines << QStringLiteral("E %1  H %2  L %3").arg(Hex(m.E, 2), Hex(m.H, 2), Hex(m.L, 2));
  lines << QStringLiteral("Z %1  C %2  IME %3").arg(int(m.FlagZ)).arg(int(m.FlagC)).arg(int(m.IME));
  lines << QStringLiteral("SP %1  PC %2  ROM %3").arg(Hex(m.SP, 4), Hex(m.PC, 4), Hex(m.RomBank, 2));
  lines << Io(m, "LCDC", AddrLCDC) + QStringLiteral("  ") + Io(m, "STAT", AddrSTAT);
  lines << Io(m, "LY", AddrLY) + QStringLiteral("  ") + Io(m, "LYC", AddrLYC);
  lines << Io(m, "SCX", AddrSCX) + QStringLiteral("  ") + Io(m, "SCY", AddrSCY);
  lines << Io(m, "DIV", AddrDIV) + QStringLiteral("  ") + Io(m, "IF", AddrIF);
  lines << Io(m, "IE", AddrIE) + QStringLiteral("  ") + Io(m, "P1", AddrP1);
  setText(lines.join(QLatin1Char('\n')));
}

}  // namespace tandra
