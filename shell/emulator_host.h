#pragma once
// The one place where the window meets the emulated machine and the renderer. It owns the
// machine record, the tile-row tables and the frame buffer, runs frames for the frame timer and
// acts on what each call of the machine reports: the break report, stopping the timer and
// showing the frame.

#include <QString>
#include <cstdint>
#include <memory>

#include "core/machine.h"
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
    QString Message;  // names the file and the reason when it failed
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
  // Decimal or 0x-prefixed hex; anything else leaves the address as it was (returns false).
  bool SetBreakAddress(const QString& text);

  Machine& State() { return Machine_; }
  const Machine& State() const { return Machine_; }
  const TileRowTables* Tables() const { return Tables_.get(); }
  const FrameBuffer* Frame() const { return Frame_.get(); }

 private:
  void ShowBreakReport(int32_t pc);
  // Composes the frame from video memory and shows it in the screen area.
  void RedrawScreen();

  FramePacer& Timer;
  ScreenView& Screen;
  Dialogs& Boxes;
  Machine Machine_;
  std::unique_ptr<TileRowTables> Tables_;
  std::unique_ptr<FrameBuffer> Frame_;
  bool BreakReportOpen = false;
};

}  // namespace tandra
