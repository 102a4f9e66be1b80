#include "core/frame_loop.h"

// The threaded loop below takes the addresses of labels, which GNU C++ (g++ and clang) has and
// standard C++ has not. Elsewhere, or with TANDRA_PORTABLE_FRAME_LOOP (which a test build sets so
// that this form keeps being run), the plain loop is the loop with an observer, given none: the
// same results, every instruction run one by one.
#if defined(__GNUC__) && !defined(TANDRA_PORTABLE_FRAME_LOOP)

#include <type_traits>

#include "core/cb_instructions.h"
#include "core/fast_forward.h"
#include "core/line_end.h"
#include "core/opcode_map.h"

// The label addresses and the jumps through them are the extension itself; -Wpedantic would
// name each of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"

namespace tandra {

// The plain frame loop (no observer) is threaded: every instruction has a label of its own, with
// its handler inlined, and ends by fetching the next opcode and jumping to that one's label. So
// each instruction costs one indirect jump, predicted from the instruction before it, instead of
// a call through one shared site. The labels are written out by the preprocessor, one per opcode
// of the opcode map and one per instruction behind the CB prefix.
#define TANDRA_SIXTEEN(X, row) \
  X(row##0) X(row##1) X(row##2) X(row##3) X(row##4) X(row##5) X(row##6) X(row##7) \
  X(row##8) X(row##9) X(row##A) X(row##B) X(row##C) X(row##D) X(row##E) X(row##F)
#define TANDRA_EVERY_OPCODE(X) \
  TANDRA_SIXTEEN(X, 0x0) TANDRA_SIXTEEN(X, 0x1) TANDRA_SIXTEEN(X, 0x2) TANDRA_SIXTEEN(X, 0x3) \
  TANDRA_SIXTEEN(X, 0x4) TANDRA_SIXTEEN(X, 0x5) TANDRA_SIXTEEN(X, 0x6) TANDRA_SIXTEEN(X, 0x7) \
  TANDRA_SIXTEEN(X, 0x8) TANDRA_SIXTEEN(X, 0x9) TANDRA_SIXTEEN(X, 0xA) TANDRA_SIXTEEN(X, 0xB) \
  TANDRA_SIXTEEN(X, 0xC) TANDRA_SIXTEEN(X, 0xD) TANDRA_SIXTEEN(X, 0xE) TANDRA_SIXTEEN(X, 0xF)

// g++ stops inlining into a function this large before every handler's helpers are in, and the
// loop then pays for calls (ReadMem, the stack) it does not need. clang, which builds the fuzzing
// and sanitizer build, takes minutes to flatten it and is left to itself.
#if defined(__clang__)
#define TANDRA_INLINE_EVERYTHING
#else
#define TANDRA_INLINE_EVERYTHING [[gnu::flatten]]
#endif

TANDRA_INLINE_EVERYTHING FrameResult RunCpu(Machine& m, bool SingleStep) {
  if (SingleStep) {
    ExecuteInstruction(m);
    return {FrameStop::Stepped, m.PC, false};
  }

#define TANDRA_LABEL_ADDRESS(opcode) &&Opcode##opcode,
  static const void* const Labels[256] = {TANDRA_EVERY_OPCODE(TANDRA_LABEL_ADDRESS)};
#undef TANDRA_LABEL_ADDRESS
#define TANDRA_CB_LABEL_ADDRESS(code) &&CbCode##code,
  static const void* const CbLabels[256] = {TANDRA_EVERY_OPCODE(TANDRA_CB_LABEL_ADDRESS)};
#undef TANDRA_CB_LABEL_ADDRESS

  // Only the breakpoint key changes the address, and never during a frame. One that PC can never
  // hold becomes -1, which no PC, marked or not (see LandedOnItself), equals.
  const int32_t breakAddress = (m.BreakAddress & ~0xFFFF) == 0 ? m.BreakAddress : -1;
  int lines = 0;
  int left;  // instructions the line still has room for
  int32_t waited = 0;
  // PC lives in pc during a line and goes back to m.PC at the line end, at a breakpoint, and
  // wherever an instruction may read it (StepInstruction stores it for those).
  int32_t pc, next;

// Fetches the opcode at pc and jumps to its label, with next the address past it: ReadCode's
// bank-0 test, made once for the fetch and the wrap (below 0x4000 there is none), which is why it
// is written out here rather than called. m.Opcode is stored only when
// the loop leaves a label for anything but the next instruction (no instruction reads it), as
// the opcode of that label. The opcode is a byte, so it always names one of the 256 labels.
#define TANDRA_DISPATCH()                                                                  \
  {                                                                                        \
    const bool bank0 = pc < 0x4000;                                                        \
    const uint8_t opcode = bank0 ? static_cast<uint8_t>(m.RomBanks[static_cast<uint32_t>(pc)]) : ReadMem(m, pc); \
    next = bank0 ? pc + 1 : (pc + 1) & 0xFFFF;                                             \
    goto *Labels[opcode];                                                                  \
  }

// The second byte of a CB instruction at next; pc is then past it.
#define TANDRA_DISPATCH_CB()                                      \
  {                                                               \
    static_assert(std::is_same_v<OpcodeMap::At<0xCB>, PrefixCB>); \
    const uint8_t code = ReadCode(m, next);                       \
    pc = (next + 1) & 0xFFFF;                                     \
    goto *CbLabels[code];                                         \
  }

// Leaves a label for another part of the loop, with m.Opcode as that label's opcode.
#define TANDRA_LEAVE(opcode, where) \
  {                                 \
    m.Opcode = opcode;              \
    goto where;                     \
  }

startLine:
  WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFC);
  pc = m.PC;
  left = InstructionsPerLine;
  TANDRA_DISPATCH();

// Every instruction is followed by the breakpoint test; a marked PC goes to landed, which sees
// whether the rest of the line can be counted as run.
#define TANDRA_INSTRUCTION(opcode)                                  \
  Opcode##opcode:                                                   \
  if constexpr (opcode == 0xCB) TANDRA_DISPATCH_CB();               \
  pc = StepInstructionMarked<OpcodeMap::At<opcode>>(m, next);       \
  if (pc == breakAddress) TANDRA_LEAVE(opcode, broke);              \
  if (pc > 0xFFFF) [[unlikely]] TANDRA_LEAVE(opcode, landed);       \
  if (--left == 0) TANDRA_LEAVE(opcode, lineEnd);                   \
  TANDRA_DISPATCH();

  TANDRA_EVERY_OPCODE(TANDRA_INSTRUCTION)
#undef TANDRA_INSTRUCTION

// The CB prefix is dispatched the same way on its second byte, which is the opcode seen
// afterwards; the instructions behind it never move PC.
#define TANDRA_CB_INSTRUCTION(code)                                 \
  CbCode##code:                                                     \
  CbInstruction<code>(m);                                           \
  if (pc == breakAddress) TANDRA_LEAVE(code, broke);                \
  if (--left == 0) TANDRA_LEAVE(code, lineEnd);                     \
  TANDRA_DISPATCH();

  TANDRA_EVERY_OPCODE(TANDRA_CB_INSTRUCTION)
#undef TANDRA_CB_INSTRUCTION

landed: {
  const bool onItself = (pc & LandedOnItself) != 0;
  pc &= 0xFFFF;
  if (pc == breakAddress) goto broke;
  m.PC = pc;
  const int idle = IdleInstructions(m, onItself, left - 1, breakAddress);
  waited += idle;
  left -= 1 + idle;
  if (left <= 0) goto lineEnd;
  TANDRA_DISPATCH();
}

broke:
  m.PC = pc;
  goto done;

lineEnd:
  m.PC = pc;
  EndLine(m);
  if (ReadMem(m, AddrLY) != 0 && ++lines < MaxLinesPerCall) goto startLine;

done:
  return {m.PC == m.BreakAddress ? FrameStop::Breakpoint : FrameStop::FrameEnded, m.PC, LcdIsOn(m), waited};
#undef TANDRA_DISPATCH
#undef TANDRA_DISPATCH_CB
#undef TANDRA_LEAVE
}

}  // namespace tandra

#pragma GCC diagnostic pop

#else

#include "core/frame_loop_observed.h"

namespace tandra {

FrameResult RunCpu(Machine& m, bool SingleStep) { return RunCpuObserved(m, SingleStep, NoObserver{}); }

}  // namespace tandra

#endif
