#include "core/frame_loop_observed.h"

namespace tandra {

void RunCpu(Machine& m, Host& host, bool SingleStep) {
  RunCpuObserved(m, host, SingleStep, NoObserver{});
}

void ExecuteInstruction(Machine& m) { ExecuteInstructionAt(m, m.PC); }

}  // namespace tandra
