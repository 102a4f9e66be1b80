#pragma once
// The debugger: what the window's buttons and keys do to the machine. Every decision lives here
// (what a step over is, when a run stops, what going back restores), so the window only shows.
//
// Stepping. Step into is the program's S key: RunCpu(m, true), one instruction and no line-end
// work, so LY, DIV and STAT stand still under it; on a HALT or an instruction that reads them
// the result says so, since a loop polling them never ends by stepping. Step over, step out and run to run the machine as the R key does, frame call after
// frame call through the frame loop, so line ends, V-blank and interrupts happen and a routine
// that waits for them returns; they stop before the first instruction at which they are done.
// Like the stop at a breakpoint, that ends the frame call in the middle of a line, and the next
// call starts a new line at the same LY.
//  - Step over: on a CALL (taken or not), an RST or a HALT, runs until PC is at the next
//    instruction with SP back above the slot the return address went to; on anything else it
//    is a step into.
//  - Step out: runs until a return (RET, RETI, or a conditional return taken) pops an address
//    from at or above the SP the step began with: the current function's own return.
//  - Run to: runs until PC is at the address.
// They run in slices of one frame call: the command runs the first, and while the goal is not
// reached it stays pending (StopReason::Running) and every RunFrame runs the next slice, until
// the goal, a stop, another command or Cancel ends it. There is no limit on the slices.
//
// Stops. Beside the machine's BreakAddress, the StopSet's breakpoints and watches (stop_set.h)
// stop a run. Each place between two instructions is looked at once: after every instruction of
// a frame call and at its end (so not before the first instruction of a call: running on from a
// stop runs the instruction stopped at, and a read, write or access watch set while paused does
// not stop the instruction the machine stands on). There a change watch sees what the instruction
// before changed, a breakpoint the PC, and a read, write or access watch what the next
// instruction would access; every stop that matches and whose condition holds counts a hit, and
// the first that reaches its hit count is the stop reported (a change first, then a breakpoint,
// then an access). With no stop on, frames run on the plain frame loop, at its full speed.
//
// What the machine does not model. Every instruction the debugger looks at (each one run while
// stops are set or a command is pending, and each step into) is shown to Unmodelled before it
// runs; frames on the plain loop are not looked at, so a kind is noticed only when it runs under
// the debugger's eye. TakeUnmodelledNews gives each kind's text once, for the status line.
//
// Recording. With Recording on, every call goes through the Timeline, so that StepBack and the
// other moves of the Timeline work, and so does ReverseContinue; with it off, nothing is recorded
// and nothing is paid. Calls run while it was off are not in the timeline: start it over when
// turning recording back on, or the first step back over the gap jumps to the state before it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/machine.h"
#include "core/result.h"
#include "debug/call_stack_history.h"
#include "debug/memory_access.h"
#include "debug/stop_set.h"
#include "debug/symbols.h"
#include "debug/timeline.h"
#include "debug/unmodelled.h"

namespace tandra::debug {

enum class StopReason {
  FrameEnded,        // a frame ran to its end; nothing to report
  Breakpoint,        // PC reached Machine::BreakAddress
  ListedBreakpoint,  // PC reached one of the StopSet's breakpoints
  Watch,             // a byte of a change watch changed
  AccessWatch,       // the instruction at PC would read or write a watched byte
  Stepped,           // a step into, over or out, or a run to, is done
  Running,           // a step over or out, or a run to, is not done yet: the next RunFrame goes on
  NoEarlierHit,      // a reverse continue found no stop before the point it began at, and stays there
};

// What a step over, step out or run to waits for, and what it has seen so far.
struct Goal {
  enum Kind { None, ReachAddress, ReturnOver, ReturnOut };
  Kind What = None;
  int32_t Address = 0;     // ReachAddress, ReturnOver: the PC to stop at
  int32_t ReturnSlot = 0;  // ReturnOver: SP must be above the slot the return address went to
  int32_t Floor = 0;       // ReturnOut: the SP the step began with
  // ReturnOut: the instruction just run was a return, with SP before it.
  bool LastWasReturn = false;
  int32_t SpBeforeReturn = 0;
  int FrameCalls = 0;      // slices run so far
};

struct DebugResult {
  StopReason Reason = StopReason::FrameEnded;
  int32_t PC = 0;       // where the machine stands now
  bool LcdOn = false;   // the last frame call ended with the LCD on: compose and show the picture
  int FrameCalls = 0;   // frame calls run, by a step over or out or a run to all its slices; 0 for a step into
  // ListedBreakpoint, Watch and AccessWatch: the stop of the list, and its hits so far (0 for a
  // reverse continue's stop: the count is a run's, not kept for each point of the timeline).
  uint32_t StopId = 0;
  int64_t Hits = 0;
  // Watch: the first byte of its range that changed, with its two values. AccessWatch: the first
  // byte of its range the access touches, and the access, which may be the copy of the sprite
  // DMA the instruction starts.
  int32_t WatchAddress = 0;
  int32_t WatchBefore = 0, WatchAfter = 0;
  AccessKind Access = AccessKind::Read;
  bool ByDma = false;
  // A step into ran a HALT or read LY, DIV, STAT or IF: it does no line-end work, so what the
  // instruction waits for does not come by stepping.
  bool TimeStoodStill = false;
};

struct Debugger {
  StopSet Stops;
  SymbolTable Symbols;
  Timeline Recorded;
  bool Recording = false;
  // The call stack at the timeline's point, worked out when a view asks (call_stack_history.h).
  CallStackHistory CallChains;
  std::optional<Goal> Pending;  // the step over or out or run to that is still running
  UnmodelledDetector Unmodelled;
  int UnmodelledShown = 0;  // the findings of Unmodelled already given by TakeUnmodelledNews
};

// One frame for the frame timer, as RunCpu(m, false) with the debugger's stops and recording;
// with a goal pending, the next slice of its command instead.
DebugResult RunFrame(Debugger& debugger, Machine& m);
// Ends the pending command where the machine is (the window's Pause).
void Cancel(Debugger& debugger);
DebugResult StepInto(Debugger& debugger, Machine& m);
// Whether the instruction at PC is a HALT or reads LY, DIV, STAT or IF, which only line ends change.
bool WaitsOnTime(const Machine& m);
DebugResult StepOver(Debugger& debugger, Machine& m);
DebugResult StepOut(Debugger& debugger, Machine& m);
DebugResult RunTo(Debugger& debugger, Machine& m, int32_t address);

// Back through the timeline to the most recent earlier point at which a run forward would have
// stopped: a change watch's byte changed since the point before, a breakpoint of the StopSet or
// the machine's BreakAddress at PC, or a read, write or access watch the instruction there would
// touch, each whose condition holds there. The machine is left there as a step back leaves it, or at the
// machine is left where it was when no stop fires before (StopReason::NoEarlierHit).
DebugResult ReverseContinue(Debugger& debugger, Machine& m);

// The same search in slices, for a window that must stay responsive: begun where the machine
// stands (ending a pending command), each Continue searches on for about budget (at least one
// keyframe stretch, or one block of a long one). Done, it gives what ReverseContinue gives, the
// machine moved as it moves it; NotYet and Abandoned (the recording changed or moved meanwhile)
// leave the machine alone. The stops are those set when it began: the list may change meanwhile.
class ReverseContinueSearch {
 public:
  ReverseContinueSearch(Debugger& debugger, const Machine& m);
  ~ReverseContinueSearch();
  ReverseContinueSearch(ReverseContinueSearch&&) noexcept;
  ReverseContinueSearch& operator=(ReverseContinueSearch&&) noexcept;

  SearchProgress Continue(Debugger& debugger, Machine& m, std::chrono::steady_clock::duration budget);
  // After Found or NotFound: the stop, or NoEarlierHit.
  const DebugResult& Result() const { return result_; }
  const BackSearch& Progress() const;
  // Ends it before it is done, the machine left alone.
  void End(Debugger& debugger);

 private:
  struct State;
  std::unique_ptr<State> state_;
  DebugResult result_;
};

// The texts of the findings of debugger.Unmodelled not given before, one a line, in the order
// found; empty when there is none.
std::string TakeUnmodelledNews(Debugger& debugger);

// After the machine loaded a cartridge: the timeline starts over, the findings of Unmodelled are
// dropped and the labels of the .sym file
// beside it are read, if there is one. Fails, with no labels, when one is there but cannot be
// read; the cartridge is loaded all the same.
Result<void> CartridgeLoaded(Debugger& debugger, const std::string& cartridgePath);

// The labels of the .sym file beside a cartridge: none when there is no such file, a failure
// when one is there but cannot be read. Touches nothing else, so it may run on any thread;
// another thread may abandon it by setting cancel (LoadSymbols).
Result<SymbolTable> LabelsBeside(const std::string& cartridgePath, const std::atomic<bool>* cancel = nullptr);

}  // namespace tandra::debug
