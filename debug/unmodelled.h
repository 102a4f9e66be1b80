#pragma once
// What the running program does that this reduced machine does not do as the real one: an
// instruction whose effect differs in a way the program can see, or a touch of a register the
// machine keeps as plain memory. Fed the machine before each instruction, the detector notes the
// first address of each kind once; the debugger and the headless runner's --warn show the notes.
//
// Instructions are noted when they run in a way that differs: CCF only with the carry clear
// (with it set, clearing it is what the real CPU does too), ADD HL,HL and ADD HL,SP only when
// the Z they set differs from the Z before, SWAP only when the flags it leaves differ from the
// Z-from-result and clear carry of the real CPU. The others (DAA, PUSH AF, POP AF, ADD SP,e,
// LD HL,SP+e, STOP, the undefined opcodes, CALL 0xFFB6) are noted whenever they run. Registers
// are noted on the accesses the instruction is about to make, as PredictAccesses tells them:
// reads and writes of the sound, serial, timer and DIV registers, writes of the palettes and of
// the window position, which the renderer does not use.

#include <array>
#include <cstdint>
#include <string>

#include "core/machine.h"
#include "debug/memory_access.h"

namespace tandra::debug {

enum class Unmodelled : uint8_t {
  Daa,
  FlagsPushed,     // PUSH AF
  FlagsPopped,     // POP AF
  AddSPOffset,     // 0xE8
  LoadHLSPOffset,  // 0xF8
  Stop,
  Ccf,
  AddHLSetsZ,  // ADD HL,HL and ADD HL,SP
  Swap,
  UndefinedOpcode,
  CallSpriteDma,  // CALL 0xFFB6
  SoundRegister,
  SerialRegister,
  TimerRegister,
  DivRegister,
  PaletteRegister,
  WindowRegister,
};
inline constexpr int UnmodelledKinds = 17;

// The first time a kind was seen: the instruction's address, its opcode (the CB instruction's
// second byte for SWAP), and for a register the first byte touched and how.
struct UnmodelledFinding {
  Unmodelled Kind = Unmodelled::Daa;
  int32_t Address = 0;
  int32_t Opcode = 0;
  int32_t Register = 0;
  AccessKind Access = AccessKind::Read;
  bool operator==(const UnmodelledFinding&) const = default;
};

// One bit per kind already noted, and the findings in the order they were made, in fixed room:
// looking allocates nothing.
class UnmodelledDetector {
 public:
  // Looks at the instruction at m.PC before it runs; returns how many new kinds it noted.
  int Look(const Machine& m);
  int Count() const { return count_; }
  const UnmodelledFinding* begin() const { return found_.data(); }
  const UnmodelledFinding* end() const { return found_.data() + count_; }
  bool Noted(Unmodelled kind) const { return (noted_ >> static_cast<int>(kind)) & 1; }
  void Clear() { noted_ = 0, count_ = 0; }

 private:
  bool Note(Unmodelled kind, int32_t address, int32_t opcode, int32_t reg = 0, AccessKind access = AccessKind::Read);
  uint32_t noted_ = 0;
  int count_ = 0;
  std::array<UnmodelledFinding, UnmodelledKinds> found_{};
};

// "Not modelled here: DAA at 0234 (this machine keeps only the Z and C flags)".
std::string UnmodelledText(const UnmodelledFinding& finding);

}  // namespace tandra::debug
