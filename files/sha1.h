#pragma once
// SHA-1, for what the program only needs to recognise, not to protect: a cartridge's identity in
// a state or replay file, the checksum closing those files, and the headless runner's screen and
// Ram hashes. OpenSSL's libcrypto computes it, with the processor's SHA instructions where it has
// them: saving or reading a state is mostly hashing its 32 KiB.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// libcrypto's digest context (EVP_MD_CTX), known here by name only.
struct evp_md_ctx_st;

namespace tandra::files {

using Sha1Digest = std::array<uint8_t, 20>;

// A digest built from any number of pieces; Finish gives the digest of all of them in order, once.
class Sha1 {
 public:
  Sha1();
  void Add(std::span<const uint8_t> bytes);
  void Add(const void* data, size_t size) { Add({static_cast<const uint8_t*>(data), size}); }
  [[nodiscard]] Sha1Digest Finish();

 private:
  struct FreeContext {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, FreeContext> context_;
};

[[nodiscard]] Sha1Digest Sha1Of(std::span<const uint8_t> bytes);

// The digest in lower-case hex, 40 characters.
[[nodiscard]] std::string HexOf(const Sha1Digest& digest);

}  // namespace tandra::files
