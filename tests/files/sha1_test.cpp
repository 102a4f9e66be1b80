// SHA-1 against the standard's test messages, whole and fed in pieces of every awkward size.

#include <gtest/gtest.h>

#include <string>

#include "files/sha1.h"

namespace tandra::files {
namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Sha1, GivesTheStandardDigests) {
  const struct {
    std::string Message, Digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(HexOf(Sha1Of(Bytes(k.Message))), k.Digest) << k.Message.size() << " bytes";
    // In pieces that end on and around the 64-byte blocks and the 56-byte padding limit.
    for (size_t piece : {1u, 55u, 56u, 63u, 64u, 65u, 1000u}) {
      Sha1 sha1;
      for (size_t at = 0; at < k.Message.size(); at += piece) sha1.Add(Bytes(k.Message.substr(at, piece)));
      EXPECT_EQ(HexOf(sha1.Finish()), k.Digest) << k.Message.size() << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace tandra::files
