#include "files/sha1.h"

#include <algorithm>
#include <cstring>

namespace tandra::files {

namespace {

constexpr uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

}  // namespace

Sha1::Sha1() : state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void Sha1::Compress(const uint8_t* block) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
           uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6;
    }
    const uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
    e = d, d = c, c = RotateLeft(b, 30), b = a, a = next;
  }
  state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d, state_[4] += e;
}

void Sha1::Add(std::span<const uint8_t> bytes) {
  totalBytes_ += bytes.size();
  const uint8_t* in = bytes.data();
  size_t left = bytes.size();
  if (blockUsed_ > 0) {
    const size_t taken = std::min(left, block_.size() - blockUsed_);
    std::memcpy(block_.data() + blockUsed_, in, taken);
    blockUsed_ += taken, in += taken, left -= taken;
    if (blockUsed_ < block_.size()) return;
    Compress(block_.data());
    blockUsed_ = 0;
  }
  for (; left >= block_.size(); in += block_.size(), left -= block_.size()) Compress(in);
  if (left > 0) std::memcpy(block_.data(), in, left);
  blockUsed_ = left;
}

Sha1Digest Sha1::Finish() {
  const uint64_t bits = totalBytes_ * 8;
  // One 0x80 byte, zeros up to 56 bytes into a block, then the length in bits, big-endian.
  static constexpr uint8_t Padding[64] = {0x80};
  const size_t padding = blockUsed_ < 56 ? 56 - blockUsed_ : 120 - blockUsed_;
  Add(Padding, padding);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Add(length, sizeof length);
  Sha1Digest digest;
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

Sha1Digest Sha1Of(std::span<const uint8_t> bytes) {
  Sha1 sha1;
  sha1.Add(bytes);
  return sha1.Finish();
}

std::string HexOf(const Sha1Digest& digest) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (uint8_t byte : digest) text += Hex[byte >> 4], text += Hex[byte & 0xF];
  return text;
}

}  // namespace tandra::files
