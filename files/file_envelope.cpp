/*
 * Wraps a body in a header and a closing checksum, and takes it out again after checking both.
 * Seal appends the parts in file order and hashes what it has so far; Unseal reads them back at
 * the same offsets, so the two must change together. Each check in Unseal makes the next one's
 * reads stay within the bytes.
 */
#include "files/file_envelope.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tandra::files {

namespace {

constexpr size_t MagicBytes = 8;

// Takes the lowest byte first: 34 12 gives 0x1234. At most 4 bytes may be passed, since a fifth
// would shift a 32-bit value by 32.
uint32_t LittleEndian(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes.size(); ++i) value |= uint32_t{bytes[i]} << (8 * i);
  return value;
}

void AppendLittleEndian(std::vector<uint8_t>& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::string CutShort(size_t size, uint64_t needed) {
  return "it is cut short: " + std::to_string(size) + " bytes of " + std::to_string(needed);
}

std::string HeaderCutShort(size_t size) {
  return "it is cut short: " + std::to_string(size) + " bytes, less than its header alone (" +
         std::to_string(EnvelopeHeaderBytes) + ")";
}

}  // namespace

std::vector<uint8_t> Seal(const FileKind& kind, const Sha1Digest& cartridge, std::span<const uint8_t> body) {
  std::vector<uint8_t> file(kind.Magic, kind.Magic + MagicBytes);
  file.reserve(EnvelopeBytes + body.size());
  AppendLittleEndian(file, kind.Version, 2);
  AppendLittleEndian(file, static_cast<uint32_t>(body.size()), 4);
  file.insert(file.end(), cartridge.begin(), cartridge.end());
  file.insert(file.end(), body.begin(), body.end());
  // Hashed before it is appended, so the checksum covers everything but itself.
  const Sha1Digest checksum = Sha1Of(file);
  file.insert(file.end(), checksum.begin(), checksum.end());
  return file;
}

Result<SealedBody> Unseal(const FileKind& kind, std::span<const uint8_t> bytes,
                                        const Sha1Digest& cartridge) {
  const std::string kindName = kind.Name;
  if (bytes.empty()) return Error{"the file is empty"};
  // A file shorter than the magic but agreeing with it as far as it goes is a cut one.
  const size_t shown = std::min(bytes.size(), MagicBytes);
  if (std::memcmp(bytes.data(), kind.Magic, shown) != 0) return Error{"it is not a Tandra " + kindName + " file"};
  // Ten bytes are enough to read the version, so a newer file is named as such even when it is
  // shorter than this header.
  if (bytes.size() < MagicBytes + 2) return Error{HeaderCutShort(bytes.size())};
  const uint32_t version = LittleEndian(bytes.subspan(MagicBytes, 2));
  if (version > kind.Version) {
    return Error{"it was made by a newer Tandra (" + kindName + " format " + std::to_string(version) +
                 "; this one reads format " + std::to_string(kind.Version) + " and older)"};
  }
  if (version == 0) {
    return Error{"its " + kindName + " format " + std::to_string(version) + " is not one Tandra has written"};
  }
  if (bytes.size() < EnvelopeHeaderBytes) return Error{HeaderCutShort(bytes.size())};
  const uint64_t bodyBytes = LittleEndian(bytes.subspan(MagicBytes + 2, 4));
  // Summed in 64 bits: a length of 0xFFFFFFFF gives 4294967349, where 32 bits would wrap to 53.
  const uint64_t whole = EnvelopeBytes + bodyBytes;
  if (bytes.size() < whole) return Error{CutShort(bytes.size(), whole)};
  if (bytes.size() > whole) {
    return Error{"it is " + std::to_string(bytes.size()) + " bytes long, longer than the " + std::to_string(whole) +
                 " its header gives"};
  }
  // The size now equals whole, which is at least 54, so taking off 20 cannot go below zero.
  const std::span<const uint8_t> sealed = bytes.first(bytes.size() - 20);
  const Sha1Digest checksum = Sha1Of(sealed);
  if (!std::equal(checksum.begin(), checksum.end(), bytes.begin() + static_cast<std::ptrdiff_t>(sealed.size()))) {
    return Error{"it is damaged: its checksum does not match its contents"};
  }
  // Compared after the checksum, so that a damaged digest is reported as damage and not as another
  // cartridge.
  if (!std::equal(cartridge.begin(), cartridge.end(), bytes.begin() + MagicBytes + 2 + 4)) {
    return Error{"it was made for another cartridge"};
  }
  // The body is a view into the caller's bytes, which must outlive it.
  return SealedBody{static_cast<uint16_t>(version), bytes.subspan(EnvelopeHeaderBytes, static_cast<size_t>(bodyBytes))};
}

}  // namespace tandra::files
