#include "debug/debugger.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/frame_loop_observed.h"
#include "debug/opcode_facts.h"

namespace tandra::debug {

namespace {

// Whether address a lies at or above b on a stack that may wrap around the address space: less
// than half the space above.
bool AtOrAbove(int32_t a, int32_t b) { return ((a - b) & 0xFFFF) < 0x8000; }

bool IsReturn(int32_t opcode) { return FactsOf(opcode).Flow == ControlFlow::Returns; }

// A hit of the stop, which stands where it looks: its condition holds, and it counts. Whether
// the stop fires: its hit count is reached.
bool Hit(Stop& stop, const Machine& m) {
  if (!Holds(stop.When, m)) return false;
  ++stop.Hits;
  return stop.Hits >= std::max<int64_t>(1, stop.Settings.HitTarget);
}

bool KindSees(StopKind kind, AccessKind access) {
  return kind == StopKind::AccessWatch || (access == AccessKind::Read ? kind == StopKind::ReadWatch : kind == StopKind::WriteWatch);
}

// The state of one frame call of a run; the goal's own state goes on to the next slice.
struct Run {
  StopSet& Stops;
  Goal Wanted;
  StopReason Reason = StopReason::FrameEnded;
  DebugResult Found;  // the stop's details

  Run(StopSet& stops, const Goal& goal, const Machine& m) : Stops(stops), Wanted(goal) {
    for (StopSet::Change& change : Stops.Changes) {
      Stop& stop = Stops.List[change.Index];
      stop.Seen.resize(static_cast<size_t>(stop.Last - stop.First + 1));
      for (int32_t a = stop.First; a <= stop.Last; ++a) stop.Seen[a - stop.First] = ReadMem(m, a);
      change.Seen = stop.Seen.data();
      change.Owner = &stop;
    }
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

  // Whether the stop that fires is the one reported: the first is; the others have counted their
  // hits all the same.
  bool Reported(StopReason reason, const Stop& stop) {
    if (Reason != StopReason::FrameEnded) return false;
    Reason = reason;
    Found.StopId = stop.Id;
    Found.Hits = stop.Hits;
    return true;
  }

  // Whether the range of a change watch differs from what it saw last: one byte (the usual
  // watch) is compared on its own, plain memory whole.
  static bool Changed(const StopSet::Change& change, const Machine& m) {
    if (change.First == change.Last) return ReadMem(m, change.First) != *change.Seen;
    const auto size = static_cast<size_t>(change.Last - change.First + 1);
    if (change.First >= 0x8000) return std::memcmp(&m.Ram[change.First - 0x8000], change.Seen, size) != 0;
    for (int32_t a = change.First; a <= change.Last; ++a) {
      if (ReadMem(m, a) != change.Seen[a - change.First]) return true;
    }
    return false;
  }

  // The change watches whose range changed count a hit, and take the range as it is now.
  void LookAtChanges(const Machine& m) {
    for (const StopSet::Change& change : Stops.Changes) {
      if (Changed(change, m)) [[unlikely]] Change(*change.Owner, m);
    }
  }

  [[gnu::noinline]] void Change(Stop& stop, const Machine& m) {
    int32_t changed = -1, before = 0, after = 0;
    for (int32_t a = stop.First; a <= stop.Last; ++a) {
      const uint8_t now = ReadMem(m, a);
      uint8_t& seen = stop.Seen[a - stop.First];
      if (now == seen) continue;
      if (changed < 0) {
        changed = a;
        before = seen;
        after = now;
      }
      seen = now;
    }
    if (!Hit(stop, m) || !Reported(StopReason::Watch, stop)) return;
    Found.WatchAddress = changed;
    Found.WatchBefore = before;
    Found.WatchAfter = after;
  }

  [[gnu::noinline]] void LookAtBreakpoints(const Machine& m) {
    for (Stop& stop : Stops.List) {
      if (stop.Settings.Kind != StopKind::Breakpoint || !stop.Settings.Enabled || stop.First != m.PC) continue;
      if (Hit(stop, m)) Reported(StopReason::ListedBreakpoint, stop);
    }
  }

  // The read, write and access watches the next instruction's accesses touch; each counts one hit
  // an instruction, however many of its accesses touch it.
  void LookAtAccesses(const Machine& m) {
    const MemoryAccesses accesses = PredictAccesses(m);
    bool touched = false;
    for (const MemoryAccess& access : accesses) {
      const auto& watched = access.Kind == AccessKind::Read ? Stops.ReadWatched : Stops.WriteWatched;
      touched |= access.Length > 1 || watched[access.Address];
    }
    if (!touched) return;
    for (size_t index : Stops.Accesses) {
      Stop& stop = Stops.List[index];
      for (const MemoryAccess& access : accesses) {
        if (!KindSees(stop.Settings.Kind, access.Kind) || !Touches(access, stop.First, stop.Last)) continue;
        if (Hit(stop, m) && Reported(StopReason::AccessWatch, stop)) {
          Found.WatchAddress = std::max(access.Address, stop.First);
          Found.Access = access.Kind;
          Found.ByDma = access.Length > 1;
        }
        break;
      }
    }
  }

  // Between two instructions, or at the end of a call: whether the run stops here, and why.
  // Inlined into the frame loop: it runs before every instruction.
  [[gnu::always_inline]] bool StopsHere(const Machine& m) {
    if (Stops.ChangeWatches > 0) LookAtChanges(m);
    if (Stops.Marked[m.PC & 0xFFFF]) [[unlikely]] LookAtBreakpoints(m);
    if (Stops.AccessWatches > 0) LookAtAccesses(m);
    if (Wanted.What != Goal::None && Reason == StopReason::FrameEnded && GoalReached(m)) Reason = StopReason::Stepped;
    return Reason != StopReason::FrameEnded;
  }

  void NoteInstruction(const Machine& m) {
    Wanted.LastWasReturn = Wanted.What == Goal::ReturnOut && IsReturn(ReadMem(m, m.PC));
    Wanted.SpBeforeReturn = m.SP;
  }

  DebugResult Result(const Machine& m, bool lcdOn, int frameCalls) const {
    DebugResult result = Found;
    result.Reason = Reason;
    result.PC = m.PC;
    result.LcdOn = lcdOn;
    result.FrameCalls = frameCalls;
    return result;
  }
};

// What the observed loop asks before each instruction of a run's frame call.
struct RunObserver {
  Run& Looking;
  UnmodelledDetector& Unmodelled;
  bool First = true;
  bool operator()(const Machine& state) {
    if (!First && Looking.StopsHere(state)) return true;
    First = false;
    Looking.NoteInstruction(state);
    Unmodelled.Look(state);
    return false;
  }
};

// The timeline's recording and playing are kept out of the loop below, which they would crowd.
[[gnu::noinline]] FrameResult RunOneFrameRecorded(Debugger& debugger, Machine& m, RunObserver& observe) {
  return debugger.Recorded.Run(m, false, observe);
}

FrameResult RunOneFrame(Debugger& debugger, Machine& m, Run& run) {
  RunObserver observe{run, debugger.Unmodelled};
  if (debugger.Recording) return RunOneFrameRecorded(debugger, m, observe);
  return RunCpuObserved(m, false, observe);
}

// One frame call toward the pending goal (or none), which stays pending while it is not reached.
DebugResult RunSlice(Debugger& debugger, Machine& m) {
  Run run(debugger.Stops, debugger.Pending.value_or(Goal{}), m);
  debugger.Pending.reset();
  const FrameResult frame = RunOneFrame(debugger, m, run);
  ++run.Wanted.FrameCalls;
  // The machine's own breakpoint is reported; the place is looked at all the same, so that the
  // list's stops there count their hits as they would anywhere else.
  if (frame.Stop == FrameStop::Breakpoint) {
    run.Reason = StopReason::Breakpoint;
    run.StopsHere(m);
  }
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
  debugger.Unmodelled.Look(m);
  if (debugger.Recording) {
    debugger.Recorded.Run(m, true);
  } else {
    RunCpu(m, true);
  }
  // What the step changed is told, as a run would.
  if (debugger.Stops.ChangeWatches > 0) run.LookAtChanges(m);
  if (run.Reason == StopReason::FrameEnded) run.Reason = StopReason::Stepped;
  DebugResult result = run.Result(m, false, 0);
  result.TimeStoodStill = waits;
  return result;
}

DebugResult StepOver(Debugger& debugger, Machine& m) {
  // What a call, a restart or HALT (through the interrupt it may take) runs is stepped over whole.
  const OpcodeFacts& facts = FactsOf(ReadMem(m, m.PC));
  if (facts.Flow != ControlFlow::Calls && facts.Flow != ControlFlow::Restarts && facts.Flow != ControlFlow::Halts) {
    return StepInto(debugger, m);
  }
  Goal goal{Goal::ReturnOver};
  goal.Address = (m.PC + facts.Length) & 0xFFFF;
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

std::string TakeUnmodelledNews(Debugger& debugger) {
  std::string news;
  const UnmodelledDetector& found = debugger.Unmodelled;
  for (int i = debugger.UnmodelledShown; i < found.Count(); ++i) {
    if (!news.empty()) news += '\n';
    news += UnmodelledText(found.begin()[i]);
  }
  debugger.UnmodelledShown = found.Count();
  return news;
}

Result<void> CartridgeLoaded(Debugger& debugger, const std::string& cartridgePath) {
  debugger.Recorded.Clear();
  debugger.CallChains.Clear();
  debugger.Unmodelled.Clear();
  debugger.UnmodelledShown = 0;
  Cancel(debugger);
  debugger.Symbols = {};
  Result<SymbolTable> symbols = LabelsBeside(cartridgePath);
  if (!symbols) return symbols.Failure();
  debugger.Symbols = std::move(symbols).Value();
  return {};
}

Result<SymbolTable> LabelsBeside(const std::string& cartridgePath, const std::atomic<bool>* cancel) {
  const std::string path = SymbolPathFor(cartridgePath);
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return SymbolTable{};  // a cartridge without labels
  return LoadSymbols(path, cancel);
}

}  // namespace tandra::debug
