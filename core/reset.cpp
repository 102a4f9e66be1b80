/*
 * Sets the CPU registers for a start at 0x0100, leaving memory untouched.
 */
#include "core/machine.h"

namespace tandra {

void ResetCpu(Machine& m) {
  m.A = 0x01;
  m.B = 0x00;
  m.C = 0x13;
  m.D = 0x00;
  m.E = 0xD8;
  m.H = 0x01;
  m.L = 0x4D;
  m.PC = 0x0100;
  m.SP = 0xFFFE;
  m.FlagZ = true;
  m.IME = true;
}

}  // namespace tandra
