#pragma once
// Last Write: back through the timeline to the latest write of one byte before the point the
// machine stands at, leaving the machine before it as a step back does, so that one step forward
// makes the write.
//
// What counts as a write. An instruction's own writes, decoded from the state before it
// (PredictAccesses: the operand, the stack of PUSH, CALL, RST and an interrupt taken by EI or
// HALT, the sprite DMA's copy), so that storing the value the byte already holds counts too. The
// frame loop's line work, told from the state after it: STAT is written at every line start; LY
// and DIV at every line end, IF when it requests an interrupt there and the stack when V-blank is
// taken there; the machine is left before the last instruction that ran ahead of that line work.
// And a change from outside the recording (an edit, a reset, a loaded state) that left the byte
// different, where the machine is left before the change. A byte that changed with nothing of
// that writing it is put down to the instruction that ran between the two points.

#include <cstdint>
#include <optional>
#include <string>

#include "core/machine.h"
#include "debug/timeline.h"

namespace tandra::debug {

struct Debugger;

enum class WriteBy : uint8_t {
  Instruction,    // the instruction at At
  LineWork,       // the line work that followed the instruction at At
  OutsideChange,  // the change from outside at At
};

struct LastWrite {
  int32_t Address = 0;
  WriteBy By = WriteBy::Instruction;
  TimelinePoint At;  // where the machine now stands
};

// Searches back from the timeline's current point, keyframe stretch by keyframe stretch, newest
// first. Found: the machine is moved to the point before the write. Nothing when the byte was not
// written between the oldest point and the current one (or nothing is recorded): the machine is
// left alone.
std::optional<LastWrite> GoToLastWrite(Timeline& timeline, Machine& m, int32_t address);

// The status line's words, with the machine where GoToLastWrite left it: "Last write to C012: LD
// (HL),A at 0234", "Last write to FF44: the line end after 0236", "Last write to C012: a change
// from outside (an edit, a reset or a loaded state), before 0150"; or "C012 was not written this
// session" ("... before this point" while the machine stands in the past).
std::string DescribeLastWrite(const std::optional<LastWrite>& found, int32_t address, const Debugger& debugger,
                              const Machine& m);

}  // namespace tandra::debug
