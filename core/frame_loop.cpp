#include "core/frame_loop_observed.h"

namespace tandra {

FrameResult RunCpu(Machine& m, bool SingleStep) { return RunCpuObserved(m, SingleStep, NoObserver{}); }

void ExecuteInstruction(Machine& m) { ExecuteInstructionAt(m, m.PC); }

}  // namespace tandra
