#pragma once
// What state and replay files share around their contents: a header that says what the file is,
// which format version, how long the contents are and which cartridge they were made for, and a
// checksum closing the file.
//
//   magic         8 bytes, "TANDRA" and two letters naming the kind of file
//   version       2 bytes, little-endian: 1 for contents of fixed layout, 2 for contents in
//                 sections (files/file_sections.h); it changes only for contents an older reader
//                 could not read even by skipping what it does not know
//   body length   4 bytes, little-endian: the contents' length
//   cartridge     20 bytes: SHA-1 of the cartridge file's bytes
//   body          the contents
//   checksum      20 bytes: SHA-1 of every byte before it

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/result.h"
#include "files/sha1.h"

namespace tandra::files {

struct FileKind {
  const char* Magic;  // 8 characters
  uint16_t Version;   // the one this program writes, and the newest it reads; it reads all from 1 on
  const char* Name;   // for messages: "state", "replay"
};

struct SealedBody {
  uint16_t Version;
  std::span<const uint8_t> Bytes;
};

constexpr size_t EnvelopeHeaderBytes = 8 + 2 + 4 + 20;
constexpr size_t EnvelopeBytes = EnvelopeHeaderBytes + 20;

// The whole file around the body.
std::vector<uint8_t> Seal(const FileKind& kind, const Sha1Digest& cartridge, std::span<const uint8_t> body);

// The body of a file of this kind made for this cartridge, with its format version, after every
// check of the envelope: the magic, the version (1 to kind.Version; a newer one is named as such),
// the length (a cut file is named as such), the checksum and the cartridge, in that order. A
// failure's message is the reason alone ("it was made for another cartridge"), for the caller to
// put after the file's name.
Result<SealedBody> Unseal(const FileKind& kind, std::span<const uint8_t> bytes,
                                        const Sha1Digest& cartridge);

}  // namespace tandra::files
