#include "session/session.h"

#include "core/frame_loop.h"
#include "core/memory_bus.h"
#include "debug/address_text.h"
#include "debug/break_address.h"
#include "debug/stop_report.h"
#include "files/cartridge_file.h"
#include "files/machine_state.h"
#include "files/state_file.h"
#include "session/status_words.h"
#include "video/renderer.h"

namespace tandra::session {

namespace {

constexpr int32_t TitleFirstByte = 0x0134;

}  // namespace

const char* RunModeName(RunMode mode) {
  switch (mode) {
    case RunMode::Paused: return "paused";
    case RunMode::Running: return "running";
    case RunMode::FollowingPlayer: return "following the player";
    case RunMode::RunningCommand: return "running a command";
    case RunMode::SearchingBack: return "searching back";
    case RunMode::Rewinding: return "rewinding";
    case RunMode::ReportingBreak: return "reporting a break";
    case RunMode::OpeningReplay: return "opening a replay";
  }
  return "?";
}

Session::Session(SessionEvents& events, SessionOptions options)
    : events_(events), options_(std::move(options)) {
  debugger_.Recorded = debug::Timeline(options_.Limits);
  debugger_.Recording = options_.Recording;
}

// A reader hands its files back through Post, to this session, which must outlive it.
Session::~Session() {
  for (Reader& reader : readers_) reader.Abandon->store(true);
  for (Reader& reader : readers_) reader.Thread.join();
}

// The one place where the mode changes. What the mode left is ended on the way out: a search
// back, a pending command; the front end's ticks follow.
void Session::Enter(RunMode next) {
  const RunMode was = mode_;
  if (was == next) return;
  if (was == RunMode::SearchingBack && SearchingBack()) {
    if (reverseSearch_) reverseSearch_->End(debugger_);
    if (writeSearch_) writeSearch_->End(debugger_.Recorded);
    reverseSearch_.reset();
    writeSearch_.reset();
  }
  if (was == RunMode::RunningCommand) debug::Cancel(debugger_);
  if (was == RunMode::Rewinding) rewindAtOldest_ = false;
  mode_ = next;
  if (TicksIn(was) != TicksIn(next)) events_.TicksWanted(TicksIn(next));
}

// --- The cartridge ---------------------------------------------------------------------------

Result<void> Session::LoadCartridge(const std::string& path) {
  const Result<files::Sha1Digest> loaded = files::LoadCartridgeFileWithSha1(machine_, path);
  if (!loaded) return loaded.Failure();
  CartridgeIn(path, loaded.Value());
  return {};
}

void Session::CartridgeIn(const std::string& path, const files::Sha1Digest& digest) {
  // A command still running was the previous game's: its goal means nothing in this one.
  Enter(RunMode::Paused);
  debug::Cancel(debugger_);
  // The cartridge that goes keeps its session; the new one's comes with its labels.
  if (const Result<void> saved = SaveDebugSession(); !saved) Report(saved.Failure().Message);
  cartridgeDigest_ = digest;
  debug::ClearStops(debugger_.Stops);
  cartridgePath_ = path;
  sessionFile_ = {};
  sessionMemory_.clear();
  sessionReadable_ = false;
  unreported_.clear();
  events_.CartridgeStarted();
  if (options_.Recording) debugger_.Recorded.Start(machine_);
  debugger_.Symbols = {};
  if (options_.FilesBeside) ReadFilesBeside(path);
  // The status line spoke of the previous cartridge; the labels' trouble, if any, comes when
  // they have been read.
  TellPlace("Loaded, at");
  if (debuggerShown_) events_.StateChanged(true);
}

bool Session::TitleFirstByteNonZero() const { return ReadMem(machine_, TitleFirstByte) != 0; }

void Session::CreateFrameBuffer() {
  frame_.reset();
  frame_ = std::make_unique<FrameBuffer>();
}

void Session::DeleteFrame() { frame_.reset(); }

// --- Running ---------------------------------------------------------------------------------

void Session::Run() {
  if (mode_ == RunMode::Paused) Enter(RunMode::Running);
}

// What a quiet stop ends is still said on the debugger's status line.
void Session::Halt() {
  if (Busy()) return;
  const std::string ended = EndRunningCommand();
  if (debuggerShown_ && !ended.empty()) Tell(ended);
  Enter(RunMode::Paused);
}

void Session::Pause() {
  if (Busy()) return;
  if (EndSearchBack("Stopped searching back, still at")) {
    if (debuggerShown_) events_.StateChanged(true);
    return;
  }
  Enter(RunMode::Paused);
  debug::Cancel(debugger_);
  TellPlace("Paused at");
  if (debuggerShown_) events_.StateChanged(true);
}

bool Session::RunFrame() {
  switch (mode_) {
    case RunMode::ReportingBreak:
    case RunMode::OpeningReplay: return false;
    case RunMode::SearchingBack: SearchBackSlice(); return true;
    case RunMode::Rewinding: RewindFrame(); return true;
    case RunMode::FollowingPlayer:
      if (debugger_.Recorded.AtEnd()) {
        Enter(RunMode::Running);
      } else {
        machine_.JoyDirections = heldDirections_;
        machine_.JoyButtons = heldButtons_;
      }
      break;
    default: break;
  }
  RunFrameNow();
  return true;
}

void Session::RunFrameNow() {
  if (debuggerShown_) {
    // A pending step over, step out or run to takes slices of frame calls for a while at each tick.
    const auto start = std::chrono::steady_clock::now();
    debug::DebugResult result = debug::RunFrame(debugger_, machine_);
    const uint64_t dropped = debugger_.Recorded.DroppedByLastCall();
    while (result.Reason == debug::StopReason::Running && std::chrono::steady_clock::now() - start < options_.SliceTime) {
      result = debug::RunFrame(debugger_, machine_);
    }
    const bool stopped = result.Reason != debug::StopReason::FrameEnded && result.Reason != debug::StopReason::Running;
    if (stopped) Enter(RunMode::Paused);
    if (result.LcdOn) RedrawScreen();
    // A frame that runs on leaves the place the status line named behind: it says the game runs.
    const bool runsOn = result.Reason == debug::StopReason::FrameEnded;
    std::string words;
    if (!runsOn) {
      words = WithDropped(debug::DescribeStop(result, debugger_, machine_), dropped);
    } else if (dropped > 0 || placeTold_) {
      words = WithDropped("Running", dropped);
    }
    placeTold_ = !runsOn && result.Reason != debug::StopReason::Running;
    const std::string news = debug::TakeUnmodelledNews(debugger_);
    if (!words.empty() || !news.empty()) events_.Told(WithNews(words, news));
    events_.StateChanged(false);
    return;
  }
  // The plain frame loop, recorded; from an earlier point, the recording played on.
  const FrameResult result = RunCall(debug::ReplayCall::Frame, 0, NoObserver{});
  if (result.Stop == FrameStop::Breakpoint) {
    // The box waits for the user while ticks and keys keep arriving; those must not run the
    // machine on before the report is closed.
    Enter(RunMode::ReportingBreak);
    events_.BreakReport(result.PC);
    Enter(RunMode::Paused);
  }
  if (result.LcdOn) RedrawScreen();
}

void Session::Step() {
  if (Busy()) return;
  Enter(RunMode::Paused);
  if (debuggerShown_) {
    Finish(debug::StepInto(debugger_, machine_));
    return;
  }
  RunCall(debug::ReplayCall::Step, 0, NoObserver{});
}

void Session::StepOver() { RunCommand(debug::StepOver); }
void Session::StepOut() { RunCommand(debug::StepOut); }
void Session::RunTo(int32_t address) {
  RunCommand([address](debug::Debugger& d, Machine& m) { return debug::RunTo(d, m, address); });
}

// A debugger command runs with the ticks stopped and shows where it ended; none starts while a
// break report is open or the power is off. One that is not done goes on at the ticks.
template <class Command>
void Session::RunCommand(Command command) {
  if (Busy() || !powered_) return;
  Enter(RunMode::Paused);
  const debug::DebugResult result = command(debugger_, machine_);
  if (result.Reason == debug::StopReason::Running) Enter(RunMode::RunningCommand);
  Finish(result);
}

bool Session::StepBack() { return Move(&debug::Timeline::StepBack, "Stepped back to"); }
bool Session::FrameBack() { return Move(&debug::Timeline::FrameBack, "Frame back to"); }

// At the newest point nothing recorded lies ahead: the live game goes on by one instruction, as
// Step Into takes it, or by one frame call, as a tick does, and that is recorded.
bool Session::StepForward() {
  if (!AtNewestPoint()) return Move(&debug::Timeline::StepForward, "Stepped forward to");
  Step();
  return true;
}

bool Session::FrameForward() {
  if (!AtNewestPoint()) return Move(&debug::Timeline::FrameForward, "Frame forward to");
  Enter(RunMode::Paused);
  debug::Cancel(debugger_);
  const debug::DebugResult result = debug::RunFrame(debugger_, machine_);
  if (result.Reason != debug::StopReason::FrameEnded) {
    Finish(result);
    return true;
  }
  RedrawScreen();
  Tell(WithNews(debug::DescribePlace("Frame forward to", debugger_, machine_), debug::TakeUnmodelledNews(debugger_)));
  events_.StateChanged(true);
  return true;
}

bool Session::AtNewestPoint() const {
  return powered_ && debuggerShown_ && options_.Recording && HasCartridge() && mode_ != RunMode::ReportingBreak &&
         debugger_.Recorded.AtEnd();
}

bool Session::Move(bool (debug::Timeline::*move)(Machine&), const char* words) {
  if (!powered_ || Busy()) return false;
  Enter(RunMode::Paused);
  debug::Cancel(debugger_);
  const bool moved = (debugger_.Recorded.*move)(machine_);
  if (moved) {
    RedrawScreen();
    TellPlace(words);
  }
  events_.StateChanged(true);
  return moved;
}

void Session::SetRewinding(bool on) {
  if (on == Rewinding() || Busy()) return;
  if (on) {
    Enter(RunMode::Rewinding);
    return;
  }
  machine_.JoyDirections = heldDirections_;
  machine_.JoyButtons = heldButtons_;
  Enter(debugger_.Recorded.AtEnd() ? RunMode::Running : RunMode::FollowingPlayer);
  TellPlace("Rewound to");
}

// A pending step over, step out or run to would go on from a point it never reached.
void Session::RewindFrame() {
  debug::Cancel(debugger_);
  if (!debugger_.Recorded.FrameBack(machine_)) {
    if (!rewindAtOldest_) events_.RewindReachedOldest();
    rewindAtOldest_ = true;
    return;
  }
  RedrawScreen();
  if (debuggerShown_) events_.StateChanged(true);
}

void Session::Reset() {
  if (Busy()) return;
  // A search back ends with the ticks; a step over, step out or run to ends and the game runs on
  // from the reset.
  EndSearchBack();
  if (mode_ == RunMode::RunningCommand) Enter(RunMode::Running);
  debug::Cancel(debugger_);
  tandra::ResetCpu(machine_);
  const uint64_t dropped = NoteOutsideChange();
  ChangedFromOutside();
  TellPlace("Reset, at", dropped);
  if (debuggerShown_) events_.StateChanged(true);
}

uint64_t Session::FramesAfterHere() const {
  const debug::Timeline& timeline = debugger_.Recorded;
  if (!options_.Recording || timeline.AtEnd()) return 0;
  const debug::CallList& calls = timeline.Calls();
  uint64_t frames = 0;
  for (uint64_t call = timeline.Position().Call + 1; call < calls.size(); ++call) {
    const debug::CallKind kind = calls.Kind(call);
    frames += kind == debug::CallKind::Frame || kind == debug::CallKind::PartialFrame;
  }
  return frames;
}

void Session::RecordFromHere() {
  if (options_.Recording) debugger_.Recorded.Start(machine_);
}

// --- The joypad, the breakpoint and the power --------------------------------------------------

void Session::Press(JoypadBit input) {
  int32_t& bits = input.Direction ? machine_.JoyDirections : machine_.JoyButtons;
  int32_t& held = input.Direction ? heldDirections_ : heldButtons_;
  bits |= input.Bit;
  held |= input.Bit;
}

void Session::Release(JoypadBit input) {
  int32_t& bits = input.Direction ? machine_.JoyDirections : machine_.JoyButtons;
  int32_t& held = input.Direction ? heldDirections_ : heldButtons_;
  bits &= 0xFF ^ input.Bit;
  held &= 0xFF ^ input.Bit;
}

bool Session::SetBreakAddress(const std::string& text) {
  // Decimal and 0x hex first, out-of-range numbers such as -1 included (they never stop a run,
  // so typing one switches the breakpoint off); then the debugger's other hex forms and the labels.
  std::optional<int32_t> address = debug::ParseBreakAddress(text);
  if (!address) address = debug::ParseAddress(text, debugger_.Symbols);
  if (!address) return false;
  machine_.BreakAddress = *address;
  return true;
}

void Session::SetPowerOn(bool on) {
  if (on == powered_) return;
  // The power off ends what a command left running, the machine where it stands, and says what.
  const std::string ended = on ? std::string() : EndRunningCommand();
  if (debuggerShown_ && !ended.empty()) Tell(ended);
  powered_ = on;
  events_.PowerChanged(on, ended);
}

// --- The debugger ----------------------------------------------------------------------------

void Session::SetDebuggerOpen(bool open) {
  // A search back ends with the window; a step over, step out or run to ends and the game runs on.
  if (!open) {
    EndSearchBack("Stopped searching back, still at");
    if (mode_ == RunMode::RunningCommand) Enter(RunMode::Running);
    debug::Cancel(debugger_);
  }
  debuggerShown_ = open;
  // The status line may name a place from when the window was last open.
  placeTold_ = open;
  if (!open) return;
  // News that came while the window was closed is told first, and stays while the game runs on.
  // Without news, a paused game (a replay opened from the command line, a step with the window
  // closed) is said where it stands; a running one says "Running" at its next frame.
  if (!unreported_.empty()) {
    Tell(unreported_, false);
    unreported_.clear();
  } else if (mode_ == RunMode::Paused && powered_ && HasCartridge()) {
    TellPlace("Paused at");
  }
}

Result<void> Session::EditMemory(int32_t address, int32_t value) {
  return Edit([&] { return debug::EditMemory(debugger_, machine_, address, value); });
}

Result<void> Session::EditRegister(debug::RegisterName r, int32_t value) {
  return Edit([&] { return debug::EditRegister(debugger_, machine_, r, value); });
}

template <class Change>
Result<void> Session::Edit(Change change) {
  Result<void> changed = change();
  if (!changed) return changed;
  // The search began before the change and would be given up at its next slice.
  EndSearchBack("Stopped searching back, still at");
  ChangedFromOutside();
  if (powered_) RedrawScreen();
  events_.Edited();
  return changed;
}

// A loaded state, a reset or an edit is a change from outside the recording: a point of its own.
uint64_t Session::NoteOutsideChange() {
  if (!options_.Recording) return 0;
  debugger_.Recorded.RecordChange(machine_);
  return debugger_.Recorded.DroppedByLastCall();
}

void Session::ChangedFromOutside() {
  if (mode_ == RunMode::FollowingPlayer) Enter(RunMode::Running);
}

// A step with the power off (the main window's S) shows no picture, as the plain step does not.
void Session::Finish(const debug::DebugResult& result) {
  if (powered_) RedrawScreen();
  Tell(WithNews(WithDropped(debug::DescribeStop(result, debugger_, machine_), debugger_.Recorded.DroppedByLastCall()),
                debug::TakeUnmodelledNews(debugger_)));
  events_.StateChanged(true);
}

// --- Words -----------------------------------------------------------------------------------

void Session::Tell(const std::string& words, bool namesPlace) {
  placeTold_ = namesPlace;
  events_.Told(words);
}

void Session::TellPlace(const char* words, uint64_t dropped) {
  if (!debuggerShown_) return;
  Tell(WithDropped(debug::DescribePlace(words, debugger_, machine_), dropped));
}

void Session::Report(const std::string& words) {
  if (debuggerShown_) {
    // News that stays while the game runs on.
    Tell(words, false);
  } else {
    unreported_ = words;
  }
}

std::string Session::EndRunningCommand() {
  if (EndSearchBack()) return debug::DescribePlace("Stopped searching back, still at", debugger_, machine_);
  if (!debugger_.Pending) return {};
  const debug::Goal goal = *debugger_.Pending;
  debug::Cancel(debugger_);
  Enter(RunMode::Paused);
  return debug::DescribeEndedGoal(goal, debugger_, machine_);
}

void Session::RedrawScreen() {
  // Before the first cartridge start (the run key straight after start-up) there is no frame
  // buffer to compose on.
  if (!frame_) return;
  DrawScreen(machine_, *frame_);
  events_.FrameReady(*frame_);
}

}  // namespace tandra::session
