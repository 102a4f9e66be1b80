#pragma once
// The whole machine but its cartridge, as a value and as the bytes a state or replay file holds:
// the one value a state file, a replay's start, the timeline's kept states and the debugger's
// look before an edit all take. Every field read from a file is checked against the range the
// machine can hold before any of it is used, so that a file cannot put into a machine what no run
// could.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "core/result.h"
#include "files/file_sections.h"

namespace tandra::files {

// NoBreakAddress (core/machine.h), which the headless runner sets for --break none, is kept and
// read back as it is.

// Every field of Machine but the cartridge image (RomBanks). Ram is held in place, so that a state
// kept and taken again is copied over and never allocated.
struct MachineState {
  MachineFields Fields;
  std::array<uint8_t, RamSize> Ram{};
  bool operator==(const MachineState&) const = default;
};

// Every field of Machine but RomBanks and Ram.
inline const MachineFields& FieldsOf(const Machine& m) { return m; }

MachineState StateOf(const Machine& m);

// Fills the state from the machine, over what it held.
void CopyState(const Machine& m, MachineState& state);

// Puts the state into the machine; the cartridge image is left as it is.
void RestoreState(Machine& m, const MachineState& state);

// Whether the machine is in the state, the joypad and the breakpoint aside.
bool SameStateButInput(const MachineState& state, const Machine& m);

// Format 1 holds the fields in this order (each 4 bytes, little-endian, or 1 for a flag), then
// Ram's 32768 bytes. Format 2 holds the same bytes in the sections MachineSectionTags name, in
// the same order: the registers and flags (A to L, PC, SP, FlagC, FlagZ, IME), the debugger's
// fields (BreakAddress, Opcode), the banks (RomBankCount, RomBank), the joypad (JoyDirections,
// JoyButtons), and Ram.
constexpr size_t MachineStateBytes = 7 * 4 + 2 * 4 + 3 * 1 + 6 * 4 + RamSize;
constexpr std::string_view MachineSectionTags[] = {"REGS", "DBUG", "BANK", "JOYP", "RAM "};
constexpr size_t MachineSectionsBytes = MachineStateBytes + std::size(MachineSectionTags) * SectionHeaderBytes;

// Appends the state's sections. Fails, naming the field, when a field is outside what a file may
// hold (see ParseMachineState), so that nothing is written that could not be read back.
Result<void> AppendMachineSections(std::vector<uint8_t>& out, const MachineState& state);

// Reads format 1's MachineStateBytes bytes. Each field must be in its range: A to L, Opcode and
// the Ram bytes 0..255, PC and SP 0..0xFFFF, the flags 0 or 1, BreakAddress 0..0xFFFF or
// NoBreakAddress, RomBankCount the loaded cartridge's, RomBank 1..255 (what a bank select can
// store: the written byte, 0 taken as 1, whether or not the cartridge has that bank), the joypad
// 0..15. A failure's message names the field and its value.
Result<MachineState> ParseMachineState(std::span<const uint8_t> bytes, int32_t romBankCount);

// Reads the state from format 2's sections, each there once, of its length, and each field
// checked as ParseMachineState checks it. Other sections are not looked at.
Result<MachineState> MachineStateOfSections(const Sections& sections, int32_t romBankCount);

}  // namespace tandra::files
