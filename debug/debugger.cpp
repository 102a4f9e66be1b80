#include "debug/debugger.h"

#include <sys/stat.h>

#include "core/frame_loop_observed.h"

namespace tandra::debug {

namespace {

// Whether address a lies at or above b on a stack that may wrap around the address space: less
// than half the space above.
bool AtOrAbove(int32_t a, int32_t b) { return ((a - b) & 0xFFFF) < 0x8000; }

bool IsReturn(int32_t opcode) {
  return opcode == 0xC9 || opcode == 0xD9 || opcode == 0xC0 || opcode == 0xC8 || opcode == 0xD0 || opcode == 0xD8;
}

// The state of one frame call of a run; the goal's own state goes on to the next slice.
struct Run {
  const StopSet& Stops;
  Goal Wanted;
  int32_t WatchSeen = 0;
  int32_t WatchNow = 0;
  StopReason Reason = StopReason::FrameEnded;

  Run(const StopSet& stops, const Goal& goal, const Machine& m) : Stops(stops), Wanted(goal) {
    if (Stops.Watch) WatchSeen = ReadMem(m, *Stops.Watch);
  }

  bool GoalReached(const Machine& m) const {
    switch (Wanted.What) {
      case Goal::ReachAddress: return m.PC == Wanted.Address;
      case Goal::ReturnOver:
        return m.PC == Wanted.Address && m.SP != Wanted.ReturnSlot && AtOrAbove(m.SP, Wanted.ReturnSlot);
      case Goal::ReturnOut:
        return Wanted.LastWasReturn && m.SP == ((Wanted.SpBeforeReturn + 2) & 0xFFFF) &&
               AtOrAbove(Wanted.SpBeforeReturn, Wanted.Floor);
      case Goal::None: break;
    }
    return false;
  }

  // After an instruction or at the end of a call: whether the run stops here, and why.
  bool StopsHere(const Machine& m) {
    if (Stops.Marked[m.PC & 0xFFFF]) {
      Reason = StopReason::ListedBreakpoint;
      return true;
    }
    if (Stops.Watch) {
      WatchNow = ReadMem(m, *Stops.Watch);
      if (WatchNow != WatchSeen) {
        Reason = StopReason::Watch;
        return true;
      }
    }
    if (GoalReached(m)) {
      Reason = StopReason::Stepped;
      return true;
    }
    return false;
  }

  void NoteInstruction(const Machine& m) {
    Wanted.LastWasReturn = Wanted.What == Goal::ReturnOut && IsReturn(ReadMem(m, m.PC));
    Wanted.SpBeforeReturn = m.SP;
  }

  DebugResult Result(const Machine& m, bool lcdOn, int frameCalls) const {
    DebugResult result{Reason, m.PC, lcdOn, frameCalls};
    if (Reason == StopReason::Watch) {
      result.WatchBefore = WatchSeen;
      result.WatchAfter = WatchNow;
    }
    return result;
  }
};

// What the observed loop asks before each instruction of a run's frame call.
struct RunObserver {
  Run& Looking;
  bool First = true;
  bool operator()(const Machine& state) {
    if (!First && Looking.StopsHere(state)) return true;
    First = false;
    Looking.NoteInstruction(state);
    return false;
  }
};

// The timeline's recording and playing are kept out of the loop below, which they would crowd.
[[gnu::noinline]] FrameResult RunOneFrameRecorded(Debugger& debugger, Machine& m, RunObserver& observe) {
  return debugger.Recorded.Run(m, false, observe);
}

FrameResult RunOneFrame(Debugger& debugger, Machine& m, Run& run) {
  RunObserver observe{run};
  if (debugger.Recording) return RunOneFrameRecorded(debugger, m, observe);
  return RunCpuObserved(m, false, observe);
}

// One frame call toward the pending goal (or none), which stays pending while it is not reached.
DebugResult RunSlice(Debugger& debugger, Machine& m) {
  Run run(debugger.Stops, debugger.Pending.value_or(Goal{}), m);
  debugger.Pending.reset();
  const FrameResult frame = RunOneFrame(debugger, m, run);
  ++run.Wanted.FrameCalls;
  if (frame.Stop == FrameStop::Breakpoint) run.Reason = StopReason::Breakpoint;
  if (frame.Stop == FrameStop::FrameEnded && !run.StopsHere(m) && run.Wanted.What != Goal::None) {
    run.Reason = StopReason::Running;
    debugger.Pending = run.Wanted;
  }
  return run.Result(m, frame.LcdOn, run.Wanted.FrameCalls);
}

DebugResult Pursue(Debugger& debugger, Machine& m, const Goal& goal) {
  debugger.Pending = goal;
  return RunSlice(debugger, m);
}

}  // namespace

DebugResult RunFrame(Debugger& debugger, Machine& m) {
  if (debugger.Pending || AnyStops(debugger.Stops)) return RunSlice(debugger, m);
  // Nothing to look for: the plain frame loop, through the timeline when recording.
  const FrameResult frame = debugger.Recording ? debugger.Recorded.Run(m, false) : RunCpu(m, false);
  const StopReason reason = frame.Stop == FrameStop::Breakpoint ? StopReason::Breakpoint : StopReason::FrameEnded;
  return {reason, frame.PC, frame.LcdOn, 1};
}

void Cancel(Debugger& debugger) { debugger.Pending.reset(); }

bool WaitsOnTime(const Machine& m) {
  const auto timed = [](int32_t address) {
    return address == AddrLY || address == AddrDIV || address == AddrSTAT || address == AddrIF;
  };
  const int32_t opcode = ReadMem(m, m.PC);
  const int32_t operand = ReadMem(m, (m.PC + 1) & 0xFFFF);
  const int32_t word = operand + 256 * ReadMem(m, (m.PC + 2) & 0xFFFF);
  // The instructions that read the byte at HL as an operand: LD r,(HL), the ALU group and INC/DEC (HL).
  const bool readsHl = (opcode >= 0x40 && opcode < 0xC0 && (opcode & 7) == 6) || opcode == 0x34 || opcode == 0x35;
  switch (opcode) {
    case 0x76: return true;                                  // HALT
    case 0xF0: return timed(0xFF00 + operand);               // LDH A,(n)
    case 0xF2: return timed(0xFF00 + m.C);                   // LD A,(C)
    case 0xFA: return timed(word);                           // LD A,(nn)
    default: return readsHl && timed(m.H * 256 + m.L);
  }
}

DebugResult StepInto(Debugger& debugger, Machine& m) {
  Cancel(debugger);
  const bool waits = WaitsOnTime(m);
  Run run(debugger.Stops, {}, m);
  if (debugger.Recording) {
    debugger.Recorded.Run(m, true);
  } else {
    RunCpu(m, true);
  }
  run.Reason = StopReason::Stepped;
  if (debugger.Stops.Watch) {
    run.WatchNow = ReadMem(m, *debugger.Stops.Watch);
    if (run.WatchNow != run.WatchSeen) run.Reason = StopReason::Watch;
  }
  DebugResult result = run.Result(m, false, 0);
  result.TimeStoodStill = waits;
  return result;
}

DebugResult StepOver(Debugger& debugger, Machine& m) {
  const int32_t opcode = ReadMem(m, m.PC);
  const bool call = opcode == 0xCD || (opcode & 0xE7) == 0xC4;  // CALL nn, CALL cc,nn
  const bool restart = (opcode & 0xC7) == 0xC7;
  if (!call && !restart && opcode != 0x76) return StepInto(debugger, m);
  Goal goal{Goal::ReturnOver};
  goal.Address = (m.PC + (call ? 3 : 1)) & 0xFFFF;
  goal.ReturnSlot = (m.SP - 2) & 0xFFFF;
  return Pursue(debugger, m, goal);
}

DebugResult StepOut(Debugger& debugger, Machine& m) {
  Goal goal{Goal::ReturnOut};
  goal.Floor = m.SP & 0xFFFF;
  return Pursue(debugger, m, goal);
}

DebugResult RunTo(Debugger& debugger, Machine& m, int32_t address) {
  Goal goal{Goal::ReachAddress};
  goal.Address = address & 0xFFFF;
  return Pursue(debugger, m, goal);
}

Result<void> CartridgeLoaded(Debugger& debugger, const std::string& cartridgePath) {
  debugger.Recorded.Clear();
  Cancel(debugger);
  debugger.Symbols = {};
  Result<SymbolTable> symbols = LabelsBeside(cartridgePath);
  if (!symbols) return symbols.Failure();
  debugger.Symbols = std::move(symbols).Value();
  return {};
}

Result<SymbolTable> LabelsBeside(const std::string& cartridgePath) {
  const std::string path = SymbolPathFor(cartridgePath);
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return SymbolTable{};  // a cartridge without labels
  return LoadSymbols(path);
}

}  // namespace tandra::debug
