#pragma once
// Reading a cartridge file whole, for the core to load. Every refusal is one line naming the
// file and the reason: "Cannot load "game.gb": the file is empty."

#include <cstdint>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/result.h"
#include "files/sha1.h"

namespace tandra::files {

// The bytes of the ordinary file at path, of 1 to MaxCartridgeBytes bytes. A file larger than
// that is refused before it is read.
Result<std::vector<uint8_t>> ReadCartridgeFile(const std::string& path);

// Reads the file and loads it into the machine (LoadCartridge). On failure the machine is left
// exactly as it was, the previous cartridge included.
Result<void> LoadCartridgeFile(Machine& m, const std::string& path);

// The same, giving the SHA-1 of the file's bytes as read: the cartridge's identity in a state or
// a replay file.
Result<Sha1Digest> LoadCartridgeFileWithSha1(Machine& m, const std::string& path);

}  // namespace tandra::files
