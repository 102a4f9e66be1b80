#pragma once
// The type of every byte the machine stores: the registers A to L, the Ram entries and the
// cartridge image. It is eight bits wide, so no stored byte can leave 0..255 and no table indexed
// by one can be overrun. The instructions still compute in wider integers and bring each result
// back into range by comparison; the tests build the core once more with TANDRA_CHECK_BYTE_STORES,
// which makes every store of a value outside 0..255 a reported fault instead of a cut to eight bits.

#include <cstdint>

namespace tandra {

#if defined(TANDRA_CHECK_BYTE_STORES)

// Defined by the test program: called with the value of a store that left 0..255.
void ReportByteOutOfRange(int32_t value);

// A byte that checks what is stored into it; it reads as the uint8_t it holds.
class CheckedByte {
 public:
  CheckedByte() = default;
  CheckedByte(int32_t value) : value_(Checked(value)) {}  // NOLINT: stands in for uint8_t
  CheckedByte& operator=(int32_t value) {
    value_ = Checked(value);
    return *this;
  }
  operator uint8_t() const { return value_; }  // NOLINT: reads as uint8_t

 private:
  static uint8_t Checked(int32_t value) {
    if (value < 0 || value > 255) ReportByteOutOfRange(value);
    return static_cast<uint8_t>(value);
  }
  uint8_t value_ = 0;
};
static_assert(sizeof(CheckedByte) == 1);

using MachineByte = CheckedByte;

#else

using MachineByte = uint8_t;

#endif

}  // namespace tandra
