#pragma once
// What the headless runner writes about frames and instructions.

#include <string>

#include "core/machine.h"
#include "core/result.h"
#include "tools/output_files.h"
#include "video/frame_buffer.h"

namespace tandra::headless {

// The bytes of a PNG file of the frame in 8-bit RGB.
Result<std::string> ScreenshotPng(const FrameBuffer& screen);

// SHA-1 of the frame's RGB bytes, row by row, in lower-case hex.
std::string ScreenSha1(const FrameBuffer& screen);

// One frame-log line (without the newline).
std::string FrameLogLine(const Machine& m, int64_t frame, bool drawn, const FrameBuffer& screen);

// The whole machine state in one line (without the newline), in the frame log's style: every
// register, the flags, IME, PC, SP, the opcode, the ROM bank, the breakpoint ("none" outside
// 0..0xFFFF), the joypad, and the SHA-1 of Ram's entries as 4-byte little-endian values.
std::string StateLine(const Machine& m);

// The register trace before an instruction, in the common CPU-log format of Game Boy debugging.
class TraceWriter {
 public:
  explicit TraceWriter(OutputFile& file) : file_(&file) {}
  void operator()(const Machine& m) const;

 private:
  OutputFile* file_;
};

}  // namespace tandra::headless
