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

#include <chrono>
#include <cstdint>
#include <memory>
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

// The same search in slices, for a window that must stay responsive: begun where the timeline
// stands, each Continue searches on for about budget (at least one keyframe stretch, or one block
// of a long one). Found: the machine is moved as GoToLastWrite moves it and Result holds what it
// gives; NotFound, NotYet and Abandoned (the recording changed or moved meanwhile) leave the
// machine alone.
class LastWriteSearch {
 public:
  LastWriteSearch(const Timeline& timeline, int32_t address);
  ~LastWriteSearch();
  LastWriteSearch(LastWriteSearch&&) noexcept;
  LastWriteSearch& operator=(LastWriteSearch&&) noexcept;

  SearchProgress Continue(Timeline& timeline, Machine& m, std::chrono::steady_clock::duration budget);
  // After Found: the write; nothing otherwise.
  const std::optional<LastWrite>& Result() const { return result_; }
  int32_t Address() const { return address_; }
  const BackSearch& Progress() const;
  // Ends it before it is done, the machine left alone.
  void End(Timeline& timeline);

 private:
  struct State;
  std::unique_ptr<State> state_;
  int32_t address_;
  std::optional<LastWrite> result_;
};

// The status line's words, with the machine where GoToLastWrite left it: "Last write to C012: LD
// (HL),A at 0234" (a byte the sprite DMA copied: "Last write to FE00: LDH ($46),A at 0102 (the
// sprite DMA it starts)"), "Last write to FF44: the line end after 0236", "Last write to C012: a change
// from outside (an edit, a reset or a loaded state), before 0150"; or "C012 was not written this
// session" ("... before this point" while the machine stands in the past).
std::string DescribeLastWrite(const std::optional<LastWrite>& found, int32_t address, const Debugger& debugger,
                              const Machine& m);

}  // namespace tandra::debug
