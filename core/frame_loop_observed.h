#pragma once
// The frame loop with an observer called before each instruction: the headless runner traces
// with it, and the debugger stops and records with it. It runs every instruction one by one;
// the plain loop (RunCpu) gives the same results and fast-forwards what no one can see.

#include <type_traits>

#include "core/frame_loop.h"
#include "core/line_end.h"

namespace tandra {

struct NoObserver {
  void operator()(const Machine&) const {}
};

// An observer either returns nothing, or a bool: true ends the call before that instruction runs,
// with FrameStop::Debugger. Only the second kind pays for the test, so tracing does not.
template <class Observer>
constexpr bool ObserverMayStop = std::is_same_v<std::invoke_result_t<Observer&, const Machine&>, bool>;

template <class Observer>
FrameResult RunCpuObserved(Machine& m, bool SingleStep, Observer&& observe) {
  constexpr bool MayStop = ObserverMayStop<Observer>;
  if (SingleStep) {
    if constexpr (MayStop) {
      if (observe(static_cast<const Machine&>(m))) return {FrameStop::Debugger, m.PC, false};
    } else {
      observe(static_cast<const Machine&>(m));
    }
    ExecuteInstruction(m);
    return {FrameStop::Stepped, m.PC, false};
  }

  // Only the breakpoint key changes the address, and never during a frame.
  const int32_t breakAddress = m.BreakAddress;
  bool observerStopped = false;
  for (int lines = 0; lines < MaxLinesPerCall; ++lines) {
    WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFC);
    // Every instruction is followed by the breakpoint test.
    bool broke = false;
    for (int left = InstructionsPerLine; left > 0; --left) {
      if constexpr (MayStop) {
        if (observe(static_cast<const Machine&>(m))) {
          observerStopped = broke = true;
          break;
        }
      } else {
        observe(static_cast<const Machine&>(m));
      }
      ExecuteInstruction(m);
      if (m.PC == breakAddress) {
        broke = true;
        break;
      }
    }
    if (broke) break;
    EndLine(m);
    if (ReadMem(m, AddrLY) == 0) break;
  }

  // A frame that ends with PC on the breakpoint (a V-blank entry landing there) stops there too.
  FrameStop stop = m.PC == m.BreakAddress ? FrameStop::Breakpoint : FrameStop::FrameEnded;
  if (observerStopped) stop = FrameStop::Debugger;
  return {stop, m.PC, LcdIsOn(m)};
}

}  // namespace tandra
