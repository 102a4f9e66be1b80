#pragma once
// SHA-1, for what the program only needs to recognise, not to protect: a cartridge's identity in
// a state or replay file, the checksum closing those files, and the headless runner's screen and
// Ram hashes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tandra::files {

using Sha1Digest = std::array<uint8_t, 20>;

// A digest built from any number of pieces; Finish gives the digest of all of them in order.
class Sha1 {
 public:
  Sha1();
  void Add(std::span<const uint8_t> bytes);
  void Add(const void* data, size_t size) { Add({static_cast<const uint8_t*>(data), size}); }
  [[nodiscard]] Sha1Digest Finish();

 private:
  void Compress(const uint8_t* block);

  std::array<uint32_t, 5> state_;
  std::array<uint8_t, 64> block_{};
  size_t blockUsed_ = 0;
  uint64_t totalBytes_ = 0;
};

[[nodiscard]] Sha1Digest Sha1Of(std::span<const uint8_t> bytes);

// The digest in lower-case hex, 40 characters.
[[nodiscard]] std::string HexOf(const Sha1Digest& digest);

}  // namespace tandra::files
