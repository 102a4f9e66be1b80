#pragma once
// What the headless runner writes about frames and instructions.

#include <cstdio>
#include <string>

#include "core/machine.h"
#include "video/surface.h"

namespace tandra::headless {

// The frame as an 8-bit RGB PNG; false with a message when it cannot be written.
bool WriteScreenshot(const Surface& screen, const std::string& path, std::string& error);

// SHA-1 of the frame's RGB bytes, row by row, in lower-case hex.
std::string ScreenSha1(const Surface& screen);

// One frame-log line (without the newline).
std::string FrameLogLine(const Machine& m, int64_t frame, bool drawn, const Surface& screen);

// The register trace before an instruction, in the common CPU-log format of Game Boy debugging.
class TraceWriter {
 public:
  explicit TraceWriter(std::FILE* file) : file_(file) {}
  void operator()(const Machine& m) const;

 private:
  std::FILE* file_;
};

}  // namespace tandra::headless
