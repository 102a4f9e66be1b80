#pragma once
// The one place where the window meets the emulated machine and the renderer. It owns the
// machine record and the frame buffer, runs frames for the frame timer and acts on what each
// call of the machine reports: the break report, stopping the timer and composing the frame. It
// also owns the debugger beside the machine, whose timeline records every call from the
// cartridge's start on, the debugger window open or not, so that going back reaches what
// happened before it opened. While the window is open, frames and steps go through the
// debugger and stops are reported to the views instead of in the break report box; with it
// closed, frames run on the plain frame loop, recorded all the same.
//
// The views learn what happened through its signals; any number of them connect, and a view that
// goes away takes its connections with it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/machine.h"
#include "core/result.h"
#include "debug/debugger.h"
#include "shell/joypad_keys.h"
#include "video/frame_buffer.h"

namespace tandra {

class Dialogs;
class FramePacer;

class EmulatorHost final : public QObject {
  Q_OBJECT

 public:
  EmulatorHost(FramePacer& timer, Dialogs& dialogs);
  ~EmulatorHost() override;

  // A fresh, black frame buffer for the frames of a newly started cartridge.
  void CreateFrameBuffer();
  // Frees the frame buffer; it may already be gone.
  void DeleteFrame();

  // Loads the file into the machine and resets the CPU on it (ROM bank 1). On failure the
  // message names the file and the reason, and the machine and the previous cartridge stay as
  // they were. The labels of the .sym file beside it are read on a thread of their own, so that
  // the game starts at once; they take the place of the previous cartridge's (none meanwhile)
  // when they are ready, unless another cartridge was loaded since. A label file that cannot be
  // read costs the labels, not the game: the open debugger window is told why.
  Result<void> LoadCartridge(const QByteArray& path);  // the file system's bytes
  Result<void> LoadCartridge(const QString& fileName);
  // Whether the labels of a load are still being read.
  bool ReadingLabels() const { return LabelReadsUnfinished > 0; }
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
  // Opening routes frames, steps and stops through the debugger; closing gives them back to the
  // plain frame loop. The listed breakpoints and the watch only stop runs while it is open; the
  // timeline records either way.
  void SetDebuggerOpen(bool open);
  bool DebuggerOpen() const { return DebuggerShown; }
  debug::Debugger& Debugger() { return Debugger_; }
  const debug::Debugger& Debugger() const { return Debugger_; }

  // The debugger window's commands. Each stops the frame timer, acts, composes the frame from
  // video memory as it stands and tells StateChanged (and Stopped, with the words for it). Step
  // over, step out and run to that are not done after their first frame call go on in slices on
  // the frame timer's ticks, and Pause ends them. Nothing runs while the power is off.
  void StepOver();
  void StepOut();
  void RunTo(int32_t address);
  // Stops the timer and any run of the commands above; says where the machine stands.
  void Pause();
  // Timeline moves, each saying where it left the machine; false when there is nowhere to go.
  [[nodiscard]] bool StepBack();
  [[nodiscard]] bool StepForward();
  [[nodiscard]] bool FrameBack();
  [[nodiscard]] bool FrameForward();
  // Back to the most recent earlier point where a breakpoint, the watch or the Shift+B address
  // fires (or to the oldest recorded point), saying which.
  void ReverseContinue();

  // The main window's power switch: off, the debugger's commands run nothing and steps show no
  // picture; the main window's own keys act as they do without a debugger.
  void SetPowerOn(bool on);
  bool PowerOn() const { return Powered; }

  Machine& State() { return Machine_; }
  const Machine& State() const { return Machine_; }
  const FrameBuffer* Frame() const { return Frame_.get(); }

 signals:
  // A frame has been composed; frame holds it until the next one.
  void FrameReady(const FrameBuffer& frame);
  // While the debugger is open: after every frame (false), and after a load, a reset, a step or a
  // move (true: the code shown may have changed too).
  void StateChanged(bool everything);
  // While the debugger is open: the words for a stop (a breakpoint, the watch, a finished step),
  // or why the labels of the cartridge could not be read. A load says nothing yet: empty words.
  void Stopped(const QString& words);
  // The labels of the cartridge loaded last are in the debugger (none when it has no .sym
  // file, or when reading it failed).
  void LabelsReady();
  void PowerChanged(bool on);

 private:
  void ShowBreakReport(int32_t pc);
  // Stops the timer, shows the picture and tells the window about a debugger command's result.
  template <class Command>
  void Run(Command command);
  bool Move(bool (debug::Timeline::*move)(Machine&), const char* words);
  void Finish(const debug::DebugResult& result);
  // The words for the stop, and for the recorded instructions a call from the past dropped.
  QString Words(const debug::DebugResult& result, uint64_t dropped) const;
  // Says where the machine stands after a reset, a load or a pause, and how much of the recorded
  // future went.
  void TellPlace(const char* words, uint64_t dropped = 0);
  // Composes the frame from video memory and hands it to the views.
  void RedrawScreen();
  void ReadLabels(const std::string& cartridgePath);
  void LabelsRead(uint64_t load, Result<debug::SymbolTable>& labels);

  FramePacer& Timer;
  Dialogs& Boxes;
  Machine Machine_;
  std::unique_ptr<FrameBuffer> Frame_;
  bool BreakReportOpen = false;
  debug::Debugger Debugger_;
  bool DebuggerShown = false;

  // Each load's number, so that labels read for an earlier one are dropped.
  uint64_t Loads = 0;
  int LabelReadsUnfinished = 0;
  struct LabelReader {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };
  // Joined when done, at the next load or at the latest when the host goes.
  std::vector<LabelReader> LabelReaders;
  bool Powered = false;
};

}  // namespace tandra
