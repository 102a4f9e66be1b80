/*
 * Copies a machine's state out and in, and turns it into file bytes and back. One table, Rules,
 * gives each field's width, range and accessors, and both writing and parsing walk it, so its
 * order is the byte order. Format 1 is the whole table followed by Ram; format 2 cuts the same
 * table into the ranges of FieldSections. Values pass FieldProblem on the way out and on the way
 * in, except that the bank count is checked only on the way in.
 */
#include "files/machine_state.h"

#include <algorithm>
#include <string>

namespace tandra::files {

namespace {

// One field of the bytes: its name, its width, its range, and how it is read from and put into
// the fields.
struct FieldRule {
  const char* Name;
  int Width;  // 4: a signed little-endian value; 1: a flag
  // Both ends belong to the range. The 1 to 0 given for RomBankCount is never compared, since
  // FieldProblem returns before it gets there.
  int32_t Min, Max;
  int32_t (*Get)(const MachineFields&);
  void (*Set)(MachineFields&, int32_t);
  bool CartridgeBankCount = false;  // the range is the loaded cartridge's bank count alone
};

// The member is a template argument so that the lambdas capture nothing and convert to the plain
// function pointers a constexpr table can hold.
template <auto Member>
constexpr FieldRule Field(const char* name, int width, int32_t min, int32_t max, bool cartridgeBankCount = false) {
  return {name, width, min, max, [](const MachineFields& f) -> int32_t { return f.*Member; },
          [](MachineFields& f, int32_t value) { f.*Member = value; }, cartridgeBankCount};
}

// The order of the bytes; the README's "File formats" gives the same table.
constexpr FieldRule Rules[] = {
    Field<&MachineFields::A>("A", 4, 0, 255),
    Field<&MachineFields::B>("B", 4, 0, 255),
    Field<&MachineFields::C>("C", 4, 0, 255),
    Field<&MachineFields::D>("D", 4, 0, 255),
    Field<&MachineFields::E>("E", 4, 0, 255),
    Field<&MachineFields::H>("H", 4, 0, 255),
    Field<&MachineFields::L>("L", 4, 0, 255),
    Field<&MachineFields::PC>("PC", 4, 0, 0xFFFF),
    Field<&MachineFields::SP>("SP", 4, 0, 0xFFFF),
    Field<&MachineFields::FlagC>("FlagC", 1, 0, 1),
    Field<&MachineFields::FlagZ>("FlagZ", 1, 0, 1),
    Field<&MachineFields::IME>("IME", 1, 0, 1),
    Field<&MachineFields::BreakAddress>("BreakAddress", 4, NoBreakAddress, 0xFFFF),
    Field<&MachineFields::Opcode>("Opcode", 4, 0, 255),
    Field<&MachineFields::RomBankCount>("RomBankCount", 4, 1, 0, true),
    Field<&MachineFields::RomBank>("RomBank", 4, 1, 255),
    Field<&MachineFields::JoyDirections>("JoyDirections", 4, 0, 15),
    Field<&MachineFields::JoyButtons>("JoyButtons", 4, 0, 15),
};

// The rules each section of format 2 holds, in the order of Rules; Ram follows in a section of
// its own.
struct SectionRules {
  std::string_view Tag;
  // Indices into Rules, End not included: 0 to 12 covers A to IME, and 12 to 14 covers
  // BreakAddress and Opcode.
  size_t First, End;
};
// The ranges must follow one another without a gap. A rule inserted into Rules shifts the indices
// after it, and the assertions below check just the number of sections and the last End, not the
// inner borders.
constexpr SectionRules FieldSections[] = {
    {MachineSectionTags[0], 0, 12}, {MachineSectionTags[1], 12, 14},
    {MachineSectionTags[2], 14, 16}, {MachineSectionTags[3], 16, 18}};
constexpr std::string_view RamTag = MachineSectionTags[4];
static_assert(std::size(FieldSections) + 1 == std::size(MachineSectionTags));
static_assert(FieldSections[std::size(FieldSections) - 1].End == std::size(Rules));

// Rules 0 to 12 are nine 4-byte values and three flags: 9 * 4 + 3 = 39 bytes.
constexpr size_t FieldBytes(size_t first, size_t end) {
  size_t bytes = 0;
  for (size_t rule = first; rule < end; ++rule) bytes += static_cast<size_t>(Rules[rule].Width);
  return bytes;
}
// The fields take 39 + 3 * 8 = 63 bytes, which with Ram's 32768 makes 32831.
static_assert(FieldBytes(0, std::size(Rules)) + RamSize == MachineStateBytes);

// Empty when the value is in the rule's range; otherwise what is wrong, naming the field.
std::string FieldProblem(const FieldRule& rule, int32_t value, int32_t romBankCount) {
  const std::string is = std::string(rule.Name) + " is " + std::to_string(value);
  if (rule.CartridgeBankCount) {
    if (value == romBankCount) return {};
    return is + ", but the cartridge has " + std::to_string(romBankCount) + " banks";
  }
  if (value >= rule.Min && value <= rule.Max) return {};
  if (rule.Width == 1) return is + ", neither 0 nor 1";
  // Only BreakAddress has this lower end, so it picks out the rule whose message must mention the
  // value for none.
  if (rule.Min == NoBreakAddress) return is + ", outside 0 to 65535 and not -1 (none)";
  return is + ", outside " + std::to_string(rule.Min) + " to " + std::to_string(rule.Max);
}

}  // namespace

MachineState StateOf(const Machine& m) {
  MachineState state;
  CopyState(m, state);
  return state;
}

void CopyState(const Machine& m, MachineState& state) {
  // Assigns the MachineFields part of the machine alone, which leaves the cartridge image out.
  state.Fields = m;
  std::copy(m.Ram.begin(), m.Ram.end(), state.Ram.begin());
}

void RestoreState(Machine& m, const MachineState& state) {
  // RomBankCount is among these fields, so the state must belong to the cartridge now loaded, or
  // the count would disagree with the image kept.
  static_cast<MachineFields&>(m) = state.Fields;
  std::copy(state.Ram.begin(), state.Ram.end(), m.Ram.begin());
}

bool SameStateButInput(const MachineState& state, const Machine& m) {
  MachineFields fields = m;
  // The joypad and breakpoint are overwritten in a copy with the state's own, so they compare
  // equal and the rest decides.
  static_cast<JoypadFields&>(fields) = state.Fields;
  fields.BreakAddress = state.Fields.BreakAddress;
  return fields == state.Fields && std::equal(m.Ram.begin(), m.Ram.end(), state.Ram.begin());
}

// On failure, out keeps the sections and the part of one already appended, so the caller must not
// use it.
Result<void> AppendMachineSections(std::vector<uint8_t>& out, const MachineState& state) {
  for (const SectionRules& section : FieldSections) {
    const size_t start = BeginSection(out, section.Tag);
    for (size_t r = section.First; r < section.End; ++r) {
      const FieldRule& rule = Rules[r];
      const int32_t value = rule.Get(state.Fields);
      // The bank count is the machine's own; it is checked against a cartridge only when read.
      if (!rule.CartridgeBankCount) {
        if (std::string problem = FieldProblem(rule, value, 0); !problem.empty()) {
          return Error{"the machine's field " + problem + ", which no file may hold"};
        }
      }
      // Shifted as unsigned, so that -1 is written as FF FF FF FF and ParseFields gets -1 back.
      const auto bits = static_cast<uint32_t>(value);
      for (int i = 0; i < rule.Width; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    EndSection(out, start);
  }
  const size_t start = BeginSection(out, RamTag);
  out.insert(out.end(), state.Ram.begin(), state.Ram.end());
  EndSection(out, start);
  return {};
}

namespace {

// Reads the fields of rules first..end from bytes of exactly their length into the state.
Result<void> ParseFields(std::span<const uint8_t> bytes, size_t first, size_t end, int32_t romBankCount,
                         MachineState& state) {
  size_t at = 0;
  for (size_t r = first; r < end; ++r) {
    const FieldRule& rule = Rules[r];
    uint32_t bits = 0;
    // Nothing here checks the bounds: both callers make sure that bytes has the length the rules
    // add up to.
    for (int i = 0; i < rule.Width; ++i) bits |= uint32_t{bytes[at++]} << (8 * i);
    const int32_t value = static_cast<int32_t>(bits);
    // Checked before it is stored, while still a full 32-bit value, so a flag byte of 2 is refused
    // and not taken as set.
    if (std::string problem = FieldProblem(rule, value, romBankCount); !problem.empty()) {
      return Error{"its field " + problem};
    }
    rule.Set(state.Fields, value);
  }
  return {};
}

}  // namespace

// Checking the size first makes the split at byte 63 and the copy into Ram fit exactly.
Result<MachineState> ParseMachineState(std::span<const uint8_t> bytes, int32_t romBankCount) {
  if (bytes.size() != MachineStateBytes) {
    return Error{"its machine state is " + std::to_string(bytes.size()) + " bytes long, not " +
                 std::to_string(MachineStateBytes)};
  }
  MachineState state;
  const size_t fieldBytes = MachineStateBytes - RamSize;
  if (Result<void> parsed = ParseFields(bytes.first(fieldBytes), 0, std::size(Rules), romBankCount, state); !parsed) {
    return parsed.Failure();
  }
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(fieldBytes), bytes.end(), state.Ram.begin());
  return state;
}

// Sections are found by tag, so their order in the file does not matter. The state is built in a
// local and returned only when complete, so a failure midway gives the caller no half-read
// machine.
Result<MachineState> MachineStateOfSections(const Sections& sections, int32_t romBankCount) {
  MachineState state;
  for (const SectionRules& section : FieldSections) {
    const Result<std::span<const uint8_t>> bytes = sections.Get(section.Tag, FieldBytes(section.First, section.End));
    if (!bytes) return bytes.Failure();
    if (Result<void> parsed = ParseFields(bytes.Value(), section.First, section.End, romBankCount, state); !parsed) {
      return parsed.Failure();
    }
  }
  const Result<std::span<const uint8_t>> ram = sections.Get(RamTag, RamSize);
  if (!ram) return ram.Failure();
  // Ram needs no range check, since a byte can hold any value from 0 to 255.
  std::copy(ram->begin(), ram->end(), state.Ram.begin());
  return state;
}

}  // namespace tandra::files
