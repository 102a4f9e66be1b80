#pragma once
// What the core asks of the program around it. The desktop shell implements this with its
// window, timer and message box; the headless runner and the tests implement it with recorders.

#include <cstdint>

namespace tandra {

class Host {
 public:
  virtual ~Host() = default;
  // The break report: shown (and waited for) before the frame timer is stopped.
  virtual void BreakReport(int32_t pc) = 0;
  virtual void StopFrameTimer() = 0;
  // Compose the frame from video memory and present it.
  virtual void DrawScreen() = 0;
  // A composed frame, 0xRRGGBB pixels row by row, handed over for display.
  virtual void PresentFrame(const uint32_t* pixels, int width, int height) {
    (void)pixels;
    (void)width;
    (void)height;
  }
};

}  // namespace tandra
