#include "files/sha1.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace tandra::files {

namespace {

// libcrypto fails a digest only without memory, or when its configuration leaves out the default
// provider that holds SHA-1: the program cannot go on without its checksums either way.
void Check(int succeeded) {
  if (succeeded != 1) throw std::runtime_error("OpenSSL's libcrypto could not compute a SHA-1 digest");
}

}  // namespace

void Sha1::FreeContext::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha1::Sha1() : context_(EVP_MD_CTX_new()) {
  if (!context_) throw std::bad_alloc();
  Check(EVP_DigestInit_ex(context_.get(), EVP_sha1(), nullptr));
}

void Sha1::Add(std::span<const uint8_t> bytes) { Check(EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size())); }

Sha1Digest Sha1::Finish() {
  Sha1Digest digest;
  unsigned int size = 0;
  Check(EVP_DigestFinal_ex(context_.get(), digest.data(), &size));
  Check(size == digest.size() ? 1 : 0);
  return digest;
}

Sha1Digest Sha1Of(std::span<const uint8_t> bytes) {
  Sha1Digest digest;
  unsigned int size = 0;
  Check(EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr));
  Check(size == digest.size() ? 1 : 0);
  return digest;
}

std::string HexOf(const Sha1Digest& digest) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (uint8_t byte : digest) text += Hex[byte >> 4], text += Hex[byte & 0xF];
  return text;
}

}  // namespace tandra::files
