#include "core/frame_loop_observed.h"

namespace tandra {

FrameResult RunCpu(Machine& m, bool SingleStep) { return RunCpuObserved(m, SingleStep, NoObserver{}); }

// On m.PC through the Run form of each instruction, which the frame loop's Step form must match.
void ExecuteInstruction(Machine& m) {
  const int32_t opcode = ReadCode(m, m.PC);
  m.Opcode = opcode;
  m.PC = (m.PC + 1) & 0xFFFF;
  OpcodeTable[opcode](m);
}

}  // namespace tandra
