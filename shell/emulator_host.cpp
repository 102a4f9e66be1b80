#include "shell/emulator_host.h"

#include <QFile>

#include "core/break_address.h"
#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/memory_bus.h"
#include "shell/dialogs.h"
#include "shell/frame_pacer.h"
#include "shell/screen_view.h"
#include "video/pattern_bitmaps.h"
#include "video/renderer.h"
#include "video/surface.h"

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

// Marks a frame (or a step) as in progress for as long as it runs.
class RunCpuGuard {
 public:
  explicit RunCpuGuard(bool& flag) : Flag(flag) { Flag = true; }
  ~RunCpuGuard() { Flag = false; }
  RunCpuGuard(const RunCpuGuard&) = delete;
  RunCpuGuard& operator=(const RunCpuGuard&) = delete;

 private:
  bool& Flag;
};

}  // namespace

EmulatorHost::EmulatorHost(FramePacer& timer, ScreenView& screen, Dialogs& dialogs)
    : Timer1(timer), Screen(screen), Boxes(dialogs) {}

EmulatorHost::~EmulatorHost() = default;

void EmulatorHost::InitTables() { InitFlipTable(); }

void EmulatorHost::BuildPatterns() {
  Patterns_ = std::make_unique<PatternSurfaces>();
  BuildPatternBitmaps(*Patterns_);
}

void EmulatorHost::CreateScreenSurface() {
  ScreenDC.reset();
  ScreenDC = std::make_unique<Surface>(ScreenWidth, ScreenHeight);
}

void EmulatorHost::DeleteSurfaces() {
  // The pattern and mask surfaces are one object here; the screen goes between them as before.
  ScreenDC.reset();
  Patterns_.reset();
}

EmulatorHost::LoadOutcome EmulatorHost::LoadCartridge(const QString& fileName) {
  const LoadResult result = tandra::LoadCartridge(Machine_, QFile::encodeName(fileName).toStdString());
  return {result.Ok, QString::fromStdString(result.Message)};
}

bool EmulatorHost::CartridgeLoaded() const { return ReadMem(Machine_, TitleFirstByte) != 0; }

void EmulatorHost::ResetCpu() { tandra::ResetCpu(Machine_); }

bool EmulatorHost::RunFrame() {
  if (InRunCpu) return false;
  RunCpuGuard guard(InRunCpu);
  RunCpu(Machine_, *this, false);
  return true;
}

void EmulatorHost::SingleStep() {
  if (InRunCpu) return;
  RunCpuGuard guard(InRunCpu);
  RunCpu(Machine_, *this, true);
}

void EmulatorHost::Press(JoypadInput input) {
  const JoypadBit bit = BitOf(input);
  Machine_.*bit.Variable = (Machine_.*bit.Variable) | bit.Bit;
}

void EmulatorHost::Release(JoypadInput input) {
  const JoypadBit bit = BitOf(input);
  Machine_.*bit.Variable = (Machine_.*bit.Variable) & (0xFF ^ bit.Bit);
}

bool EmulatorHost::SetBreakAddress(const QString& text) {
  const std::optional<int32_t> address = ParseBreakAddress(text.toStdString());
  if (!address) return false;
  Machine_.BreakAddress = *address;
  return true;
}

void EmulatorHost::BreakReport(int32_t pc) {
  Boxes.ShowMessage(QStringLiteral("Tandra"), QStringLiteral("Break at: ") + QString::number(pc, 16).toUpper());
}

void EmulatorHost::StopFrameTimer() { Timer1.SetEnabled(false); }

void EmulatorHost::DrawScreen() {
  // Before the first cartridge start (the run key straight after start-up) there is no
  // screen surface to compose on.
  if (!Patterns_ || !ScreenDC) return;
  tandra::DrawScreen(Machine_, *Patterns_, *ScreenDC, *this);
}

void EmulatorHost::PresentFrame(const uint32_t* pixels, int width, int height) {
  Screen.ShowFrame(pixels, width, height);
}

}  // namespace tandra
