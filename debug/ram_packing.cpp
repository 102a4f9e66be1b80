/*
 * Packs a Ram image as its XOR difference from a reference image or from zeros, and applies such a
 * difference again. The packed form repeats one group: the count of unchanged bytes, the count of
 * literal bytes, then those literals XORed with the reference. It does not record the reference,
 * so UnpackRamInto must be given an image that already holds it, all zeros for the form packed
 * without one.
 */
#include "debug/ram_packing.h"

#include <algorithm>
#include <cstring>

namespace tandra::debug {

namespace {

// A literal run ends at the first run of this many unchanged bytes: shorter ones cost less
// written out than the two lengths that would cut the run.
constexpr size_t ZeroRunWorthCutting = 4;

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
void PutLength(std::vector<uint8_t>& out, size_t length) {
  while (length >= 0x80) {
    out.push_back(static_cast<uint8_t>(length | 0x80));
    length >>= 7;
  }
  out.push_back(static_cast<uint8_t>(length));
}

bool GetLength(std::span<const uint8_t> in, size_t& at, size_t& length) {
  length = 0;
  for (int shift = 0; shift < 21; shift += 7) {
    if (at >= in.size()) return false;
    const uint8_t byte = in[at++];
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// Copied rather than read through a cast pointer, since the offset may be unaligned.
uint64_t Word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The length of the run of bytes equal in a and b from at on, eight at a time where it can.
size_t SameRun(const uint8_t* a, const uint8_t* b, size_t at, size_t size) {
  size_t i = at;
  while (i + 8 <= size && Word(a + i) == Word(b + i)) i += 8;
  while (i < size && a[i] == b[i]) ++i;
  return i - at;
}

template <class Reference>
void Pack(const RamImage& image, Reference reference, std::vector<uint8_t>& packed) {
  packed.clear();
  const uint8_t* a = image.data();
  size_t i = 0;
  while (i < RamSize) {
    const size_t same = reference.Same(a, i);
    i += same;
    size_t end = i;
    while (end < RamSize) {
      // The single-byte test comes first so that the run is measured only where a byte matches.
      // Three unchanged bytes between two changed ones stay in the literal as zeros; four end it.
      if (reference.At(end) == a[end] && reference.Same(a, end) >= ZeroRunWorthCutting) break;
      ++end;
    }
    PutLength(packed, same);
    PutLength(packed, end - i);
    for (; i < end; ++i) packed.push_back(a[i] ^ reference.At(i));
  }
}

struct AgainstImage {
  const uint8_t* Bytes;
  size_t Same(const uint8_t* a, size_t at) const { return SameRun(a, Bytes, at, RamSize); }
  uint8_t At(size_t i) const { return Bytes[i]; }
};

struct AgainstZeros {
  size_t Same(const uint8_t* a, size_t at) const {
    size_t i = at;
    while (i + 8 <= RamSize && Word(a + i) == 0) i += 8;
    while (i < RamSize && a[i] == 0) ++i;
    return i - at;
  }
  uint8_t At(size_t) const { return 0; }
};

}  // namespace

void CopyRam(const Machine& m, RamImage& image) {
  static_assert(sizeof m.Ram == sizeof image, "Ram is stored a byte an entry");
  std::memcpy(image.data(), m.Ram.data(), image.size());
}

void PackRam(const RamImage& image, const RamImage& reference, std::vector<uint8_t>& packed) {
  Pack(image, AgainstImage{reference.data()}, packed);
}

void PackRam(const RamImage& image, std::vector<uint8_t>& packed) { Pack(image, AgainstZeros{}, packed); }

bool UnpackRamInto(std::span<const uint8_t> packed, RamImage& image) {
  size_t at = 0, i = 0;
  while (at < packed.size()) {
    size_t same, literal;
    if (!GetLength(packed, at, same) || !GetLength(packed, at, literal)) return false;
    // Each subtraction follows a check that it cannot go below zero, so these unsigned bounds
    // never wrap.
    if (same > RamSize - i || literal > RamSize - i - same || literal > packed.size() - at) return false;
    i += same;
    // Applied as it goes: when a later group is refused, the image is left partly changed.
    for (size_t k = 0; k < literal; ++k) image[i + k] ^= packed[at + k];
    i += literal;
    at += literal;
  }
  // The groups must cover Ram exactly, so data cut off between two groups, or empty, is refused
  // too.
  return i == RamSize;
}

}  // namespace tandra::debug
