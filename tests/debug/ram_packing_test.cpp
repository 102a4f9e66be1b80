// Packed Ram unpacks to the image it was packed from, against any reference, and a packing that
// does not cover the image exactly is refused.

#include "debug/ram_packing.h"

#include <gtest/gtest.h>

#include <random>

namespace tandra::debug {
namespace {

// Positions may repeat and a drawn value may equal the old one, so at most `changes` bytes differ
// from the starting image, which is all zeros when from is null. The seed alone fixes the draws,
// so a failure can be repeated.
RamImage Filled(uint32_t seed, int changes, const RamImage* from = nullptr) {
  std::mt19937 random(seed);
  RamImage image{};
  if (from) image = *from;
  for (int i = 0; i < changes; ++i) image[random() % RamSize] = static_cast<uint8_t>(random());
  return image;
}

TEST(RamPacking, UnpacksToTheImagePacked) {
  const RamImage zeros{};
  const RamImage busy = Filled(1, 200000);
  const RamImage nearBusy = Filled(2, 300, &busy);
  // XOR with a nonzero mask changes a byte whatever it holds, so this image differs from nearBusy
  // in exactly two bytes, at the first and the last index.
  RamImage ends = nearBusy;
  ends.front() ^= 1;
  ends.back() ^= 0x80;
  const struct {
    const char* what;
    const RamImage& image;
    const RamImage& reference;
    size_t mostBytes;
  } cases[] = {
      {"the same", busy, busy, 8},
      {"a few bytes changed", nearBusy, busy, 300 * 6},
      {"the first and last bytes changed", ends, nearBusy, 16},
      {"all different", busy, zeros, RamSize + RamSize / 8},
      {"zeros against zeros", zeros, zeros, 8},
  };
  for (const auto& k : cases) {
    std::vector<uint8_t> packed;
    PackRam(k.image, k.reference, packed);
    EXPECT_LE(packed.size(), k.mostBytes) << k.what;
    // The target has to start as the reference, since unpacking is given no other sight of it.
    RamImage unpacked = k.reference;
    ASSERT_TRUE(UnpackRamInto(packed, unpacked)) << k.what;
    EXPECT_EQ(unpacked, k.image) << k.what;
  }
  std::vector<uint8_t> packed;
  PackRam(nearBusy, packed);  // against zeros
  RamImage unpacked{};
  ASSERT_TRUE(UnpackRamInto(packed, unpacked));
  EXPECT_EQ(unpacked, nearBusy);
}

TEST(RamPacking, RefusesAPackingThatDoesNotCoverTheImage) {
  const RamImage image = Filled(3, 5000);
  std::vector<uint8_t> packed;
  PackRam(image, packed);
  // One byte, half, and all but the last byte: even the smallest cut has to be noticed.
  for (size_t cut : {size_t{1}, packed.size() / 2, packed.size() - 1}) {
    RamImage target{};
    EXPECT_FALSE(UnpackRamInto(std::span(packed).first(cut), target)) << cut;
  }
  std::vector<uint8_t> longer = packed;
  longer.insert(longer.end(), {0x01, 0x00});  // one more unchanged byte than there is
  RamImage target{};
  EXPECT_FALSE(UnpackRamInto(longer, target));
}

}  // namespace
}  // namespace tandra::debug
