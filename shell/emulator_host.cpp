#include "shell/emulator_host.h"

#include <QElapsedTimer>
#include <QFile>

#include "core/frame_loop.h"
#include "core/memory_bus.h"
#include "debug/address_text.h"
#include "debug/break_address.h"
#include "debug/last_write.h"
#include "debug/session_file.h"
#include "debug/stop_report.h"
#include "files/cartridge_file.h"
#include "files/machine_state.h"
#include "files/state_file.h"
#include "shell/dialogs.h"
#include "shell/frame_pacer.h"
#include "video/renderer.h"

namespace tandra {

namespace {

constexpr int32_t TitleFirstByte = 0x0134;

struct JoypadBit {
  int32_t Machine::*Variable;
  int32_t Bit;
};

JoypadBit BitOf(JoypadInput input) {
  switch (input) {
    case JoypadInput::Right: return {&Machine::JoyDirections, JoyRight};
    case JoypadInput::Left: return {&Machine::JoyDirections, JoyLeft};
    case JoypadInput::Up: return {&Machine::JoyDirections, JoyUp};
    case JoypadInput::Down: return {&Machine::JoyDirections, JoyDown};
    case JoypadInput::A: return {&Machine::JoyButtons, JoyA};
    case JoypadInput::B: return {&Machine::JoyButtons, JoyB};
    case JoypadInput::Select: return {&Machine::JoyButtons, JoySelect};
    case JoypadInput::Start: return {&Machine::JoyButtons, JoyStart};
  }
  return {&Machine::JoyButtons, 0};
}

}  // namespace

EmulatorHost::EmulatorHost(FramePacer& timer, Dialogs& dialogs) : Timer(timer), Boxes(dialogs) {
  Debugger_.Recording = true;
}

// A reader posts its labels to this object, which must outlive it.
EmulatorHost::~EmulatorHost() {
  for (LabelReader& reader : LabelReaders) reader.Thread.join();
}

void EmulatorHost::CreateFrameBuffer() {
  Frame_.reset();
  Frame_ = std::make_unique<FrameBuffer>();
}

void EmulatorHost::DeleteFrame() { Frame_.reset(); }

Result<void> EmulatorHost::LoadCartridge(const QString& fileName) { return LoadCartridge(QFile::encodeName(fileName)); }

Result<void> EmulatorHost::LoadCartridge(const QByteArray& bytes) {
  const std::string path = bytes.toStdString();
  const Result<files::Sha1Digest> loaded = files::LoadCartridgeFileWithSha1(Machine_, path);
  if (!loaded) return loaded.Failure();
  CartridgeIn(path, loaded.Value());
  return {};
}

void EmulatorHost::CartridgeIn(const std::string& path, const files::Sha1Digest& digest) {
  // A command still running was the previous game's: its goal means nothing in this one.
  EndSearchBack();
  debug::Cancel(Debugger_);
  CartridgeDigest = digest;
  // The cartridge that goes keeps its session; the new one's comes with its labels.
  SaveSession();
  debug::ClearStops(Debugger_.Stops);
  CartridgePath = path;
  SessionMemory.clear();
  SessionReadable = false;
  SessionFile = {};
  Unreported.clear();
  emit CartridgeStarted();
  Debugger_.Recorded.Start(Machine_);
  Debugger_.Symbols = {};
  ReadLabels(path);
  // The status line spoke of the previous cartridge; the labels' trouble, if any, comes when
  // they have been read.
  TellPlace("Loaded, at");
  if (DebuggerShown) emit StateChanged(true);
}

// A 16 MiB label file takes a noticeable time to read; the window and the game go on meanwhile.
void EmulatorHost::ReadLabels(const std::string& cartridgePath) {
  std::erase_if(LabelReaders, [](LabelReader& reader) {
    if (!reader.Done->load()) return false;
    reader.Thread.join();
    return true;
  });
  const uint64_t load = ++Loads;
  ++LabelReadsUnfinished;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, load, cartridgePath, done] {
    auto labels = std::make_shared<Result<debug::SymbolTable>>(debug::LabelsBeside(cartridgePath));
    QMetaObject::invokeMethod(this, [this, load, labels] { LabelsRead(load, *labels); }, Qt::QueuedConnection);
    done->store(true);
  });
  LabelReaders.push_back({std::move(thread), std::move(done)});
}

void EmulatorHost::LabelsRead(uint64_t load, Result<debug::SymbolTable>& labels) {
  --LabelReadsUnfinished;
  if (load != Loads) return;  // another cartridge was loaded meanwhile
  // A label file that cannot be read costs the labels, not the game.
  if (labels) Debugger_.Symbols = std::move(labels).Value();
  QString words = labels ? QString() : QString::fromStdString(labels.Failure().Message);
  const QString session = LoadSession();
  if (!session.isEmpty()) words = words.isEmpty() ? session : words + QStringLiteral("; ") + session;
  if (!words.isEmpty()) Report(words);
  emit LabelsReady();
  if (DebuggerShown) emit StateChanged(true);
}

QString EmulatorHost::LoadSession() {
  Result<debug::Session> read = debug::LoadSessionBeside(CartridgePath, Debugger_.Symbols);
  if (!read) return QString::fromStdString(read.Failure().Message);
  SessionReadable = true;
  SessionFile = std::move(read).Value();
  debug::Session& session = SessionFile;
  debug::AddSessionStops(Debugger_.Stops, session);
  SessionMemory = QString::fromStdString(session.MemoryAddress);
  emit SessionLoaded(SessionMemory);
  if (session.Problems.empty()) return {};
  QString words = QString::fromStdString(session.Problems.front());
  if (const size_t more = session.Problems.size() - 1; more > 0) {
    words += QStringLiteral(" (and %1 more %2 passed over)").arg(more).arg(more == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
  }
  return words;
}

void EmulatorHost::SaveSession() {
  if (CartridgePath.empty() || !SessionReadable) return;
  const Result<void> saved =
      debug::SaveSessionBeside(CartridgePath, SessionFile, Debugger_.Stops, SessionMemory.toStdString());
  if (!saved) Report(QString::fromStdString(saved.Failure().Message));
}

void EmulatorHost::Report(const QString& words) {
  if (DebuggerShown) {
    // News that stays while the game runs on.
    Tell(words, false);
  } else {
    Unreported = words;
  }
}

bool EmulatorHost::TitleFirstByteNonZero() const { return ReadMem(Machine_, TitleFirstByte) != 0; }

void EmulatorHost::ResetCpu() {
  EndSearchBack();
  // A step over, step out or run to began in a run the reset has ended; the timer is left as it is.
  debug::Cancel(Debugger_);
  tandra::ResetCpu(Machine_);
  Debugger_.Recorded.RecordChange(Machine_);
  TellPlace("Reset, at", Debugger_.Recorded.DroppedByLastCall());
  if (DebuggerShown) emit StateChanged(true);
}

Result<void> EmulatorHost::SaveState(const std::string& path) {
  if (!CartridgeDigest) return Error{"No cartridge is loaded, so there is no state to save."};
  const int32_t breakAddress = Machine_.BreakAddress;
  if (breakAddress < 0 || breakAddress > 0xFFFF) Machine_.BreakAddress = files::NoBreakAddress;
  Result<void> written = files::WriteStateFile(path, Machine_, *CartridgeDigest);
  Machine_.BreakAddress = breakAddress;
  if (written) TellPlace("Saved the state, at");
  return written;
}

Result<void> EmulatorHost::LoadState(const std::string& path) {
  if (!CartridgeDigest) return Error{"No cartridge is loaded to load a state into."};
  const Result<files::MachineState> state = files::ReadStateFile(path, *CartridgeDigest, Machine_.RomBankCount);
  if (!state) return state.Failure();
  // A step over, step out or run to would go on from a state it never began in.
  EndSearchBack();
  if (Debugger_.Pending) {
    Timer.SetEnabled(false);
    debug::Cancel(Debugger_);
  }
  files::RestoreState(Machine_, state.Value());
  const uint64_t dropped = NoteOutsideChange();
  RedrawScreen();
  if (DebuggerShown) {
    Tell(WithDropped(QString::fromStdString(debug::DescribePlace("Loaded the state, at", Debugger_, Machine_)), dropped));
    emit StateChanged(true);
  }
  return {};
}

// A loaded state is a change from outside the recording, like an edit: a point of its own.
uint64_t EmulatorHost::NoteOutsideChange() {
  Debugger_.Recorded.RecordChange(Machine_);
  return Debugger_.Recorded.DroppedByLastCall();
}

void EmulatorHost::TellPlace(const char* words, uint64_t dropped) {
  if (!DebuggerShown) return;
  QString text = QString::fromStdString(debug::DescribePlace(words, Debugger_, Machine_));
  if (dropped > 0) text += QStringLiteral("; left the recording: %1 recorded instructions after this point dropped").arg(dropped);
  Tell(text);
}

void EmulatorHost::SetPowerOn(bool on) {
  if (on == Powered) return;
  // The power off ends what a command left running, the machine where it stands, and says what.
  const QString ended = on ? QString() : EndRunningCommand();
  if (DebuggerShown && !ended.isEmpty()) Tell(ended);
  Powered = on;
  emit PowerChanged(on, ended);
}

void EmulatorHost::Tell(const QString& words, bool namesPlace) {
  PlaceTold = namesPlace;
  emit Stopped(words);
}

QString EmulatorHost::EndRunningCommand() {
  if (EndSearchBack()) {
    return QString::fromStdString(debug::DescribePlace("Stopped searching back, still at", Debugger_, Machine_));
  }
  if (!Debugger_.Pending) return {};
  const debug::Goal goal = *Debugger_.Pending;
  debug::Cancel(Debugger_);
  Timer.SetEnabled(false);
  return QString::fromStdString(debug::DescribeEndedGoal(goal, Debugger_, Machine_));
}

bool EmulatorHost::RunFrame() {
  if (BreakReportOpen) return false;
  if (SearchingBack()) {
    SearchBackSlice();
    return true;
  }
  if (RewindOn) {
    RewindFrame();
    return true;
  }
  if (FollowPlayer) {
    if (Debugger_.Recorded.AtEnd()) {
      FollowPlayer = false;
    } else {
      Machine_.JoyDirections = HeldDirections;
      Machine_.JoyButtons = HeldButtons;
    }
  }
  if (DebuggerShown) {
    // A pending step over, step out or run to takes slices of frame calls for a while at each tick.
    QElapsedTimer slice;
    slice.start();
    debug::DebugResult result = debug::RunFrame(Debugger_, Machine_);
    const uint64_t dropped = Debugger_.Recorded.DroppedByLastCall();
    while (result.Reason == debug::StopReason::Running && slice.elapsed() < SliceMilliseconds) {
      result = debug::RunFrame(Debugger_, Machine_);
    }
    const bool stopped = result.Reason != debug::StopReason::FrameEnded && result.Reason != debug::StopReason::Running;
    if (stopped) Timer.SetEnabled(false);
    if (result.LcdOn) RedrawScreen();
    // A frame that runs on leaves the place the status line named behind: it says the game runs.
    const bool runsOn = result.Reason == debug::StopReason::FrameEnded;
    QString words;
    if (!runsOn) {
      words = Words(result, dropped);
    } else if (dropped > 0 || PlaceTold) {
      words = WithDropped(QStringLiteral("Running"), dropped);
    }
    PlaceTold = !runsOn && result.Reason != debug::StopReason::Running;
    const QString news = QString::fromStdString(debug::TakeUnmodelledNews(Debugger_));
    if (!words.isEmpty() || !news.isEmpty()) emit Stopped(WithNews(words, news));
    emit StateChanged(false);
    return true;
  }
  // The plain frame loop, recorded; from an earlier point, the recording played on.
  const FrameResult result = Debugger_.Recorded.Run(Machine_, false);
  if (result.Stop == FrameStop::Breakpoint) {
    ShowBreakReport(result.PC);
    Timer.SetEnabled(false);
  }
  if (result.LcdOn) RedrawScreen();
  return true;
}

void EmulatorHost::SingleStep() {
  if (BreakReportOpen) return;
  EndSearchBack();
  Timer.SetEnabled(false);
  if (DebuggerShown) {
    Finish(debug::StepInto(Debugger_, Machine_));
    return;
  }
  Debugger_.Recorded.Run(Machine_, true);
}

void EmulatorHost::SetDebuggerOpen(bool open) {
  // A step out, run to or search back still going ends with the window.
  if (!open) {
    EndSearchBack("Stopped searching back, still at");
    debug::Cancel(Debugger_);
  }
  DebuggerShown = open;
  // The status line may name a place from when the window was last open.
  PlaceTold = open;
  if (open && !Unreported.isEmpty()) {
    Tell(Unreported, false);
    Unreported.clear();
  }
}

void EmulatorHost::StepOver() { Run(debug::StepOver); }
void EmulatorHost::StepOut() { Run(debug::StepOut); }
void EmulatorHost::RunTo(int32_t address) {
  Run([address](debug::Debugger& d, Machine& m) { return debug::RunTo(d, m, address); });
}

void EmulatorHost::Pause() {
  if (EndSearchBack("Stopped searching back, still at")) {
    if (DebuggerShown) emit StateChanged(true);
    return;
  }
  Timer.SetEnabled(false);
  debug::Cancel(Debugger_);
  TellPlace("Paused at");
  if (DebuggerShown) emit StateChanged(true);
}

bool EmulatorHost::StepBack() { return Move(&debug::Timeline::StepBack, "Stepped back to"); }
bool EmulatorHost::StepForward() { return Move(&debug::Timeline::StepForward, "Stepped forward to"); }
bool EmulatorHost::FrameBack() { return Move(&debug::Timeline::FrameBack, "Frame back to"); }
bool EmulatorHost::FrameForward() { return Move(&debug::Timeline::FrameForward, "Frame forward to"); }

// A debugger command runs with the timer stopped and shows where it ended; none starts while a
// break report is open or the power is off. One that is not done goes on at the timer's ticks.
template <class Command>
void EmulatorHost::Run(Command command) {
  if (BreakReportOpen || !Powered) return;
  EndSearchBack();
  Timer.SetEnabled(false);
  const debug::DebugResult result = command(Debugger_, Machine_);
  if (result.Reason == debug::StopReason::Running) Timer.SetEnabled(true);
  Finish(result);
}

void EmulatorHost::SetRewinding(bool on) {
  if (on == RewindOn) return;
  RewindOn = on;
  RewindAtOldest = false;
  if (on) return;
  Machine_.JoyDirections = HeldDirections;
  Machine_.JoyButtons = HeldButtons;
  FollowPlayer = !Debugger_.Recorded.AtEnd();
  TellPlace("Rewound to");
}

// A pending step over, step out or run to would go on from a point it never reached.
void EmulatorHost::RewindFrame() {
  debug::Cancel(Debugger_);
  if (!Debugger_.Recorded.FrameBack(Machine_)) {
    if (!RewindAtOldest) emit RewindReachedOldest();
    RewindAtOldest = true;
    return;
  }
  RedrawScreen();
  if (DebuggerShown) emit StateChanged(true);
}

bool EmulatorHost::Move(bool (debug::Timeline::*move)(Machine&), const char* words) {
  if (!Powered) return false;
  EndSearchBack();
  FollowPlayer = false;
  Timer.SetEnabled(false);
  debug::Cancel(Debugger_);
  const bool moved = (Debugger_.Recorded.*move)(Machine_);
  if (moved) {
    RedrawScreen();
    TellPlace(words);
  }
  emit StateChanged(true);
  return moved;
}

QString EmulatorHost::Words(const debug::DebugResult& result, uint64_t dropped) const {
  return WithDropped(QString::fromStdString(debug::DescribeStop(result, Debugger_, Machine_)), dropped);
}

QString EmulatorHost::WithDropped(const QString& words, uint64_t dropped) {
  if (dropped == 0) return words;
  const QString dropping = QStringLiteral("%1 recorded instructions after this point dropped").arg(dropped);
  return words.isEmpty() ? QStringLiteral("Left the recording: ") + dropping
                         : words + QStringLiteral("; left the recording: ") + dropping;
}

// A step with the power off (the main window's S) shows no picture, as the plain step does not.
void EmulatorHost::Finish(const debug::DebugResult& result) {
  if (Powered) RedrawScreen();
  Tell(WithNews(Words(result, Debugger_.Recorded.DroppedByLastCall()),
                QString::fromStdString(debug::TakeUnmodelledNews(Debugger_))));
  emit StateChanged(true);
}

// The words of a stop, with below them the kinds the machine does not model met for the first time.
QString EmulatorHost::WithNews(const QString& words, const QString& news) {
  if (news.isEmpty()) return words;
  return words.isEmpty() ? news : words + QLatin1Char('\n') + news;
}

Result<void> EmulatorHost::EditMemory(int32_t address, int32_t value) {
  return Edit([&] { return debug::EditMemory(Debugger_, Machine_, address, value); });
}

Result<void> EmulatorHost::EditRegister(debug::RegisterName r, int32_t value) {
  return Edit([&] { return debug::EditRegister(Debugger_, Machine_, r, value); });
}

template <class Change>
Result<void> EmulatorHost::Edit(Change change) {
  Result<void> changed = change();
  if (!changed) return changed;
  // The search began before the change and would be given up at its next slice.
  EndSearchBack("Stopped searching back, still at");
  if (Powered) RedrawScreen();
  emit Edited();
  return changed;
}

void EmulatorHost::Press(JoypadInput input) {
  const JoypadBit bit = BitOf(input);
  Machine_.*bit.Variable = (Machine_.*bit.Variable) | bit.Bit;
  int32_t& held = bit.Variable == &Machine::JoyDirections ? HeldDirections : HeldButtons;
  held |= bit.Bit;
}

void EmulatorHost::Release(JoypadInput input) {
  const JoypadBit bit = BitOf(input);
  Machine_.*bit.Variable = (Machine_.*bit.Variable) & (0xFF ^ bit.Bit);
  int32_t& held = bit.Variable == &Machine::JoyDirections ? HeldDirections : HeldButtons;
  held &= 0xFF ^ bit.Bit;
}

bool EmulatorHost::SetBreakAddress(const QString& text) {
  // Decimal and 0x hex first, out-of-range numbers such as -1 included (they never stop a run,
  // so typing one switches the breakpoint off); then the debugger's other hex forms and the labels.
  const std::string typed = text.toStdString();
  std::optional<int32_t> address = debug::ParseBreakAddress(typed);
  if (!address) address = debug::ParseAddress(typed, Debugger_.Symbols);
  if (!address) return false;
  Machine_.BreakAddress = *address;
  return true;
}

// The box waits for the user while timer ticks and keys keep arriving; those must not run the
// machine on before the report is closed.
void EmulatorHost::ShowBreakReport(int32_t pc) {
  BreakReportOpen = true;
  Boxes.ShowMessage(QStringLiteral("Tandra"), QStringLiteral("Break at: ") + QString::number(pc, 16).toUpper());
  BreakReportOpen = false;
}

void EmulatorHost::RedrawScreen() {
  // Before the first cartridge start (the run key straight after start-up) there is no
  // frame buffer to compose on.
  if (!Frame_) return;
  DrawScreen(Machine_, *Frame_);
  emit FrameReady(*Frame_);
}

}  // namespace tandra
