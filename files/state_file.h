#pragma once
// State files: the whole machine but its cartridge, saved to be taken up again later with the same
// cartridge. The bytes are the envelope of file_envelope.h around MachineState's sections
// (format 2), or its fields in a fixed layout (format 1, still read); the README's "File formats"
// gives the layout.
//
// Reading checks everything before the machine is touched, so a refused file leaves the machine
// exactly as it was. Each refusal is one line naming the file and the reason:
// Cannot load the state "slot1.state": it was made for another cartridge.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/result.h"
#include "files/machine_state.h"
#include "files/sha1.h"

namespace tandra::files {

// The largest state file read, leaving room for sections a later Tandra may add; this one writes
// EnvelopeBytes + MachineSectionsBytes.
constexpr std::uintmax_t MaxStateFileBytes = 1 << 20;

// The file's bytes for the machine's state, made for the cartridge of this SHA-1 (that of the
// cartridge file's bytes, as LoadCartridgeFileWithSha1 gives it).
Result<std::vector<uint8_t>> EncodeStateFile(const Machine& m, const Sha1Digest& cartridge);

// The state of a state file's bytes, for the loaded cartridge: its SHA-1 and m.RomBankCount. A
// failure's message is the reason alone.
Result<MachineState> DecodeStateFile(std::span<const uint8_t> bytes, const Sha1Digest& cartridge,
                                     int32_t romBankCount);

// Writes the state file whole or not at all (ReplaceFile).
Result<void> WriteStateFile(const std::string& path, const Machine& m, const Sha1Digest& cartridge);

// Reads the state file for the loaded cartridge.
Result<MachineState> ReadStateFile(const std::string& path, const Sha1Digest& cartridge, int32_t romBankCount);

// Reads the state file and puts it into the machine, whose cartridge is the one of this SHA-1. On
// a refusal the machine is left as it was.
Result<void> LoadStateFile(Machine& m, const std::string& path, const Sha1Digest& cartridge);

}  // namespace tandra::files
