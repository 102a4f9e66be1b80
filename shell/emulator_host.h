#pragma once
// The one place where the window meets the emulated machine and the renderer. It owns the
// machine record, the tile-row tables and the frame buffer, runs frames for the frame timer and
// acts on what each call of the machine reports: the break report, stopping the timer and
// showing the frame. It also owns the debugger beside the machine: while the debugger window is
// open, frames and steps go through it (with history recording) and stops are handed to the
// window instead of the break report box; with it closed, the machine runs on the plain frame
// loop, exactly as without a debugger.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/machine.h"
#include "debug/debugger.h"
#include "shell/joypad_keys.h"

namespace tandra {

class Dialogs;
class FramePacer;
class ScreenView;
struct FrameBuffer;
struct TileRowTables;

class EmulatorHost final {
 public:
  EmulatorHost(FramePacer& timer, ScreenView& screen, Dialogs& dialogs);
  ~EmulatorHost();

  // The pattern and mask tables, built once per window before it is first shown.
  void BuildTables();
  // A fresh, black frame buffer for the frames of a newly started cartridge.
  void CreateFrameBuffer();
  // Frees the frame buffer and the tables; either may already be gone.
  void DeleteFrameAndTables();

  struct LoadOutcome {
    bool Ok = false;
    // Names the file and the reason when it failed; after a load, the reason a label file beside
    // it could not be read, or empty.
    QString Message;
  };
  // Loads the file into the machine and resets the CPU on it (ROM bank 1). On failure the
  // machine and the previous cartridge stay as they were.
  LoadOutcome LoadCartridge(const QString& fileName);
  // Whether the byte at 0x0134, the first of the title, is not 0. The name plate takes that as
  // "a cartridge is loaded": it resumes the game then, and otherwise switches the power off.
  bool TitleFirstByteNonZero() const;
  void ResetCpu();

  // One frame, then the break report if it stopped at the breakpoint, the timer stopped, and
  // the frame shown if the LCD is on. False, doing nothing, while a break report is open: the
  // frame it reports is not finished until the box closes.
  bool RunFrame();
  // Stops the frame timer and executes one instruction; nothing while a break report is open.
  void SingleStep();

  void Press(JoypadInput input);
  void Release(JoypadInput input);

  int32_t BreakAddress() const { return Machine_.BreakAddress; }
  // Decimal or 0x-prefixed hex, or what else debug::ParseAddress reads ($150, 150h, a
  // label of the cartridge's .sym file); anything else leaves the address as it was (false).
  bool SetBreakAddress(const QString& text);

  // --- The debugger -----------------------------------------------------------------------
  // Opening turns history recording on (from an empty history, so that no step back jumps over
  // the time it was closed) and routes frames, steps and stops through the debugger; closing
  // turns it off. The listed breakpoints and the watch only stop runs while it is open.
  void SetDebuggerOpen(bool open);
  bool DebuggerOpen() const { return DebuggerShown; }
  debug::Debugger& Debugger() { return Debugger_; }
  const debug::Debugger& Debugger() const { return Debugger_; }

  // The debugger window's commands. Each stops the frame timer, acts, shows the frame composed
  // from video memory as it stands and tells Changed (and Stopped, with the words for it).
  void StepOver();
  void StepOut();
  void RunTo(int32_t address);
  // History moves; false when there is nowhere to go.
  bool StepBack();
  bool FrameBack();
  bool FrameForward();

  // Called after every frame (false), and after a load, a step or a move (true: the code shown
  // may have changed too), while the debugger is open.
  std::function<void(bool)> Changed;
  // Called with the words for a stop (a breakpoint, the watch, a finished step) while it is open.
  std::function<void(const QString&)> Stopped;

  Machine& State() { return Machine_; }
  const Machine& State() const { return Machine_; }
  const TileRowTables* Tables() const { return Tables_.get(); }
  const FrameBuffer* Frame() const { return Frame_.get(); }

 private:
  void ShowBreakReport(int32_t pc);
  // Stops the timer, shows the picture and tells the window about a debugger command's result.
  template <class Command>
  void Run(Command command);
  bool Move(bool (debug::History::*move)(Machine&));
  void Finish(const debug::DebugResult& result);
  // Composes the frame from video memory and shows it in the screen area.
  void RedrawScreen();

  FramePacer& Timer;
  ScreenView& Screen;
  Dialogs& Boxes;
  Machine Machine_;
  std::unique_ptr<TileRowTables> Tables_;
  std::unique_ptr<FrameBuffer> Frame_;
  bool BreakReportOpen = false;
  debug::Debugger Debugger_;
  bool DebuggerShown = false;
};

}  // namespace tandra
