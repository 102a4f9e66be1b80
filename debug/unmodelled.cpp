/*
 * Spots, just before an instruction runs, where this machine would behave differently from the
 * real CPU or its registers, and puts each finding into words. Look judges the opcode from its
 * facts and the current flags and operands, then, if the instruction might reach the I/O
 * registers, checks its predicted accesses against a table of ranges. Both paths report through
 * Note, which keeps the first finding of each kind, so later ones cost little. UnmodelledText
 * formats a stored finding without needing the machine.
 */
#include "debug/unmodelled.h"

#include <cstdio>

#include "core/memory_bus.h"
#include "debug/opcode_facts.h"

namespace tandra::debug {

namespace {

// Both ends are inclusive, and one Kind covers the whole range, so a finding for one register of a
// range silences the others in it.
struct RegisterRange {
  int32_t First, Last;
  bool WritesOnly;  // reading back what was written is what the real register gives too
  Unmodelled Kind;
};

constexpr RegisterRange UnmodelledRegisters[] = {
    {0xFF01, 0xFF02, false, Unmodelled::SerialRegister},
    {0xFF04, 0xFF04, false, Unmodelled::DivRegister},
    {0xFF05, 0xFF07, false, Unmodelled::TimerRegister},
    {0xFF10, 0xFF3F, false, Unmodelled::SoundRegister},
    {0xFF47, 0xFF49, true, Unmodelled::PaletteRegister},
    {0xFF4A, 0xFF4B, true, Unmodelled::WindowRegister},
};

// One bit for each kind in the table, laid out as in noted_, so Look can tell with a single mask
// when no register finding is left to make. It is built from the table, so a new range is included
// by itself.
constexpr uint32_t RegisterKinds = [] {
  uint32_t bits = 0;
  for (const RegisterRange& range : UnmodelledRegisters) bits |= 1u << static_cast<int>(range.Kind);
  return bits;
}();

// The operand of a CB instruction: B, C, D, E, H, L, (HL), A.
int32_t CbOperand(const Machine& m, int32_t code) {
  // The low three bits pick the operand: 0x37 gives 7, which is A, and 0x36 gives 6, the byte at
  // HL.
  switch (code & 7) {
    case 0: return m.B;
    case 1: return m.C;
    case 2: return m.D;
    case 3: return m.E;
    case 4: return m.H;
    case 5: return m.L;
    case 6: return ReadMem(m, RegHL(m));
    default: return m.A;
  }
}

// Whether the instruction can reach 0xFF01-0xFF4B at all, told cheaply, so that the accesses are
// worked out only then: LDH and LD (C), an address operand in page 0xFF, HL, BC or DE in page
// 0xFF, or a stack whose two bytes either side of SP reach the registers (a sprite DMA copy from
// page 0xFF starts with one of these writes to 0xFF46).
bool MayTouchRegisters(const Machine& m, const OpcodeFacts& facts) {
  // Only the high bytes are compared, whether or not the instruction uses the pair. A needless yes
  // costs just the slower prediction, while a wrong no would lose a finding.
  if (m.H == 0xFF || m.B == 0xFF || m.D == 0xFF) return true;
  // A pop reads SP and SP+1, so 0xFF00 already reaches 0xFF01. A push writes SP-1 and SP-2, so
  // 0xFF4D is the last value that still reaches 0xFF4B.
  if (m.SP >= 0xFF00 && m.SP < 0xFF4E) return true;
  if (facts.Place == DataPlace::AtHighOperand || facts.Place == DataPlace::AtHighC) return true;
  // The operand word is stored low byte first, so its page is the byte at PC+2.
  return facts.Place == DataPlace::AtOperandWord && ReadMem(m, m.PC + 2) == 0xFF;
}

}  // namespace

// Returns true only the first time a kind is seen, which lets Look add the results up. Each kind
// takes at most one entry in found_ while its bit stays set, and the entry keeps the address and
// opcode of that first sighting.
bool UnmodelledDetector::Note(Unmodelled kind, int32_t address, int32_t opcode, int32_t reg, AccessKind access) {
  const uint32_t bit = 1u << static_cast<int>(kind);
  if (noted_ & bit) return false;
  noted_ |= bit;
  found_[count_++] = {kind, address, opcode, reg, access};
  return true;
}

// Call it before the instruction executes: PC, flags and registers must still be the ones it will
// start from. The result is the number of kinds newly noted, so a repeat of a known departure
// gives 0.
int UnmodelledDetector::Look(const Machine& m) {
  const int32_t pc = m.PC;
  const int32_t opcode = ReadMem(m, pc);
  const OpcodeFacts& facts = FactsOf(opcode);
  int noted = 0;
  // Most instructions depart in nothing, which one branch tells: the switch is for the others.
  if (facts.Departs != Departure::None || facts.Prefix) {
    switch (facts.Departs) {
      case Departure::Stop: noted += Note(Unmodelled::Stop, pc, opcode); break;
      case Departure::Daa: noted += Note(Unmodelled::Daa, pc, opcode); break;
      case Departure::FlagsPushed: noted += Note(Unmodelled::FlagsPushed, pc, opcode); break;
      case Departure::FlagsPopped: noted += Note(Unmodelled::FlagsPopped, pc, opcode); break;
      case Departure::AddSPOffset: noted += Note(Unmodelled::AddSPOffset, pc, opcode); break;
      case Departure::LoadHLSPOffset: noted += Note(Unmodelled::LoadHLSPOffset, pc, opcode); break;
      case Departure::Undefined: noted += Note(Unmodelled::UndefinedOpcode, pc, opcode); break;
      case Departure::Ccf:
        // With the carry set, clearing and flipping it both give 0, so only a clear carry shows a
        // difference.
        if (!m.FlagC) noted += Note(Unmodelled::Ccf, pc, opcode);
        break;
      case Departure::AddHLSetsZ: {
        const int32_t pair = facts.Pair == PairHL ? RegHL(m) : m.SP;
        // The sum is cut to 16 bits as the register would be: HL = 0x8000 added to itself gives
        // 0x10000, so zero is true. The real CPU leaves Z alone, so this matters only when Z was
        // not already that value.
        const bool zero = ((RegHL(m) + pair) & 0xFFFF) == 0;
        if (zero != m.FlagZ) noted += Note(Unmodelled::AddHLSetsZ, pc, opcode);
        break;
      }
      case Departure::CallSpriteDma:
        // The target is read low byte first: operand bytes B6 FF give 0xB6 + 256 * 0xFF = 0xFFB6.
        // Calls to other addresses are not noted.
        if (ReadMem(m, pc + 1) + 256 * ReadMem(m, pc + 2) == SpriteDmaRoutine) {
          noted += Note(Unmodelled::CallSpriteDma, pc, opcode);
        }
        break;
      default:
        if (facts.Prefix) {
          const int32_t code = ReadMem(m, pc + 1);
          // The real SWAP clears C and sets Z from its result, which is zero exactly when the
          // operand is. Leaving the flags alone is therefore visible only if C is set or Z
          // disagrees with the operand.
          if (CbFactsOf(code).Departs == Departure::Swap && (m.FlagC || m.FlagZ != (CbOperand(m, code) == 0))) {
            // The opcode noted here is the byte after the CB prefix, not the prefix itself.
            noted += Note(Unmodelled::Swap, pc, code);
          }
        }
        break;
    }
  }
  // Telling the accesses costs more than the rest: it is done only for an instruction that can
  // reach the registers, and no more once every register kind is noted.
  if ((noted_ & RegisterKinds) != RegisterKinds && MayTouchRegisters(m, facts)) {
    for (const MemoryAccess& access : PredictAccesses(m)) {
      // Drops accesses that end below page 0xFF: one byte at 0xFEFF ends at 0xFF00 and is skipped,
      // two bytes there go on to the ranges.
      if (access.Address + access.Length <= 0xFF00) continue;
      // The loop goes on after a match, since one access can span ranges: two bytes written at
      // 0xFF49 touch both the palette and the window registers.
      for (const RegisterRange& range : UnmodelledRegisters) {
        if (range.WritesOnly && access.Kind != AccessKind::Write) continue;
        if (!Touches(access, range.First, range.Last)) continue;
        // The first register inside both the access and the range: a copy starting at 0xFF00
        // reports 0xFF01 for the serial range, a single access to 0xFF12 reports 0xFF12.
        const int32_t first = access.Address > range.First ? access.Address : range.First;
        noted += Note(range.Kind, pc, opcode, first, access.Kind);
      }
    }
  }
  return noted;
}

// Most kinds only choose a name and a reason for the shared format at the end. Undefined opcodes
// and registers have their own wording and return early. The address shown is the instruction's,
// not that of the memory it touches.
std::string UnmodelledText(const UnmodelledFinding& f) {
  char text[160];
  const auto address = static_cast<unsigned>(f.Address);
  const char* what = nullptr;
  const char* why = nullptr;
  switch (f.Kind) {
    case Unmodelled::Daa: what = "DAA", why = "this machine keeps only the Z and C flags"; break;
    case Unmodelled::FlagsPushed:
      what = "PUSH AF", why = "F holds only Z, as bit 3, and C, as bit 0: never H or N"; break;
    case Unmodelled::FlagsPopped: what = "POP AF", why = "only bit 3 of F is kept, as Z, and bit 0, as C"; break;
    case Unmodelled::AddSPOffset: what = "ADD SP,e", why = "it does nothing, and its operand byte runs as an opcode"; break;
    case Unmodelled::LoadHLSPOffset:
      what = "LD HL,SP+e", why = "it does nothing, and its operand byte runs as an opcode"; break;
    case Unmodelled::Stop: what = "STOP", why = "it does nothing and is one byte long"; break;
    case Unmodelled::Ccf: what = "CCF", why = "it clears the carry instead of flipping it"; break;
    case Unmodelled::AddHLSetsZ:
      // Both additions share one kind, so the stored opcode tells them apart: 0x29 is the HL form.
      what = f.Opcode == 0x29 ? "ADD HL,HL" : "ADD HL,SP", why = "it sets Z from the result instead of leaving it"; break;
    case Unmodelled::Swap: what = "SWAP", why = "it leaves Z and C as they were"; break;
    case Unmodelled::CallSpriteDma: what = "CALL FFB6", why = "it runs the sprite DMA copy instead of calling"; break;
    case Unmodelled::UndefinedOpcode:
      std::snprintf(text, sizeof text,
                    "Not modelled here: undefined opcode %02X at %04X (it does nothing; the real CPU locks up)",
                    static_cast<unsigned>(f.Opcode), address);
      return text;
    default: {
      const char* name = f.Kind == Unmodelled::SoundRegister    ? "sound register"
                         : f.Kind == Unmodelled::SerialRegister ? "serial register"
                         : f.Kind == Unmodelled::TimerRegister  ? "timer register"
                         : f.Kind == Unmodelled::DivRegister    ? "DIV register"
                         : f.Kind == Unmodelled::PaletteRegister ? "palette register"
                                                                 : "window position register";
      const char* note = f.Kind == Unmodelled::DivRegister ? " (it counts down once a line; a write is kept as written)"
                         : f.Kind == Unmodelled::PaletteRegister || f.Kind == Unmodelled::WindowRegister
                             ? " (the renderer does not use it)"
                             : " (it is plain memory here)";
      // A write to 0xFF05 by the instruction at 0x0150 reads "Not modelled here: timer register
      // FF05 written at 0150 (it is plain memory here)".
      std::snprintf(text, sizeof text, "Not modelled here: %s %04X %s at %04X%s", name,
                    static_cast<unsigned>(f.Register), f.Access == AccessKind::Write ? "written" : "read", address, note);
      return text;
    }
  }
  std::snprintf(text, sizeof text, "Not modelled here: %s at %04X (%s)", what, address, why);
  return text;
}

}  // namespace tandra::debug
