#pragma once
// The one place where the window meets the emulated machine and the renderer. It owns the
// machine record and the drawing surfaces, runs frames for the frame timer, and answers the
// core's calls: the break report, stopping the timer and drawing the screen.

#include <QString>
#include <cstdint>
#include <memory>

#include "core/host.h"
#include "core/machine.h"
#include "shell/joypad_keys.h"

namespace tandra {

class Dialogs;
class FramePacer;
class ScreenView;
struct PatternSurfaces;
struct Surface;

class EmulatorHost final : public Host {
 public:
  EmulatorHost(FramePacer& timer, ScreenView& screen, Dialogs& dialogs);
  ~EmulatorHost() override;

  // Start-up: the flip table once for the program, the pattern and mask surfaces per window.
  static void InitTables();
  void BuildPatterns();
  // A fresh, black 160 x 144 surface for the frames of a newly started cartridge.
  void CreateScreenSurface();
  // Mask, screen and pattern surfaces, in that order; those that do not exist are skipped.
  void DeleteSurfaces();

  struct LoadOutcome {
    bool Ok = false;
    QString Message;  // names the file and the reason when it failed
  };
  // Loads the file into the machine and resets the CPU on it (ROM bank 1). On failure the
  // machine and the previous cartridge stay as they were.
  LoadOutcome LoadCartridge(const QString& fileName);
  // A cartridge counts as loaded when the first byte of its title is not 0.
  bool CartridgeLoaded() const;
  void ResetCpu();

  // One frame; false, doing nothing, while a frame is in progress (its break report open).
  bool RunFrame();
  // One instruction; the core stops the frame timer first.
  void SingleStep();

  void Press(JoypadInput input);
  void Release(JoypadInput input);

  int32_t BreakAddress() const { return Machine_.BreakAddress; }
  // Decimal or 0x-prefixed hex; anything else leaves the address as it was (returns false).
  bool SetBreakAddress(const QString& text);

  Machine& State() { return Machine_; }
  const Machine& State() const { return Machine_; }
  const PatternSurfaces* Patterns() const { return Patterns_.get(); }
  const Surface* ScreenSurface() const { return ScreenDC.get(); }

  // Host
  void BreakReport(int32_t pc) override;
  void StopFrameTimer() override;
  void DrawScreen() override;
  void PresentFrame(const uint32_t* pixels, int width, int height) override;

 private:
  FramePacer& Timer1;
  ScreenView& Screen;
  Dialogs& Boxes;
  Machine Machine_;
  std::unique_ptr<PatternSurfaces> Patterns_;
  std::unique_ptr<Surface> ScreenDC;
  bool InRunCpu = false;
};

}  // namespace tandra
