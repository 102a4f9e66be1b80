/*
 * Turns a machine into sealed bytes and back, and wraps both directions in file access. Saving
 * goes through StateOf, AppendMachineSections and Seal before ReplaceFile; loading goes through
 * Unseal and the parser for the body's version before RestoreState. The encoder and decoder pass
 * on bare reasons, which the file functions complete with the path through Refusal.
 */
#include "files/state_file.h"

#include "files/binary_file.h"
#include "files/file_envelope.h"
#include "files/replace_file.h"

namespace tandra::files {

namespace {

// Shared by Seal and Unseal. DecodeStateFile reads every version but 1 as sections, so a new
// layout needs its own branch there.
constexpr FileKind StateKind = {"TANDRAST", 2, "state"};

// Adds the closing full stop, so a reason must come without one.
Error Refusal(const char* verb, const std::string& path, const std::string& reason) {
  return {std::string(verb) + " the state \"" + path + "\": " + reason + "."};
}

}  // namespace

Result<std::vector<uint8_t>> EncodeStateFile(const Machine& m, const Sha1Digest& cartridge) {
  std::vector<uint8_t> body;
  body.reserve(MachineSectionsBytes);
  if (Result<void> appended = AppendMachineSections(body, StateOf(m)); !appended) return appended.Failure();
  return Seal(StateKind, cartridge, body);
}

Result<MachineState> DecodeStateFile(std::span<const uint8_t> bytes, const Sha1Digest& cartridge,
                                     int32_t romBankCount) {
  const Result<SealedBody> body = Unseal(StateKind, bytes, cartridge);
  if (!body) return body.Failure();
  // Branches before Split, because a version 1 body is not divided into sections.
  if (body->Version == 1) return ParseMachineState(body->Bytes, romBankCount);
  const Result<Sections> sections = Sections::Split(body->Bytes);
  if (!sections) return sections.Failure();
  if (Result<void> known = sections->RefuseUnknownNeeded(MachineSectionTags); !known) return known.Failure();
  return MachineStateOfSections(sections.Value(), romBankCount);
}

Result<void> WriteStateFile(const std::string& path, const Machine& m, const Sha1Digest& cartridge) {
  // Encoded whole first, so a failure here leaves an existing file untouched.
  const Result<std::vector<uint8_t>> bytes = EncodeStateFile(m, cartridge);
  if (!bytes) return Refusal("Cannot save", path, bytes.Failure().Message);
  if (Result<void> written = ReplaceFile(path, bytes.Value()); !written) {
    return Refusal("Cannot save", path, written.Failure().Message);
  }
  return {};
}

Result<MachineState> ReadStateFile(const std::string& path, const Sha1Digest& cartridge, int32_t romBankCount) {
  // The limit in words is typed by hand: 1 << 20 is 1,048,576 bytes, 1 MiB, and must change with
  // MaxStateFileBytes.
  const Result<std::vector<uint8_t>> bytes =
      ReadBinaryFile(path, MaxStateFileBytes, "a state file", "any state file (1 MiB)");
  if (!bytes) return Refusal("Cannot load", path, bytes.Failure().Message);
  Result<MachineState> state = DecodeStateFile(bytes.Value(), cartridge, romBankCount);
  if (!state) return Refusal("Cannot load", path, state.Failure().Message);
  return state;
}

Result<void> LoadStateFile(Machine& m, const std::string& path, const Sha1Digest& cartridge) {
  const Result<MachineState> state = ReadStateFile(path, cartridge, m.RomBankCount);
  // Passed on unchanged, since ReadStateFile has already named the path.
  if (!state) return state.Failure();
  RestoreState(m, state.Value());
  return {};
}

}  // namespace tandra::files
