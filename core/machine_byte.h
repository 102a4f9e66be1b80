#pragma once
// The type of every byte the machine stores: the registers A to L, the Ram entries and the
// cartridge image. It is eight bits wide, so no stored byte can leave 0..255 and no table indexed
// by one can be overrun. The instructions still compute in wider integers and bring each result
// back into range by comparison; the tests build the core once more with TANDRA_CHECK_BYTE_STORES,
// which makes every store of a value outside 0..255 a reported fault instead of a cut to eight bits,
// and once with TANDRA_RECORD_BYTE_ACCESSES, which reports every load and store of a byte, so that
// the debugger's account of an instruction's memory accesses is held to what the machine does.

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

#elif defined(TANDRA_RECORD_BYTE_ACCESSES)

// Defined by the test program: called with every byte read and every byte written, which it
// tells apart by address (a Ram entry, a byte of the cartridge, a register).
void RecordByteRead(const void* byte);
void RecordByteWrite(const void* byte);

// A byte that reports every load and store of itself; copying one byte into another (the sprite
// DMA does) is a read of the one and a write of the other.
class RecordingByte {
 public:
  RecordingByte() = default;
  RecordingByte(int32_t value) : value_(static_cast<uint8_t>(value)) {}  // NOLINT: stands in for uint8_t
  RecordingByte(const RecordingByte&) = default;
  RecordingByte& operator=(const RecordingByte& other) {
    RecordByteRead(&other);
    RecordByteWrite(this);
    value_ = other.value_;
    return *this;
  }
  RecordingByte& operator=(int32_t value) {
    RecordByteWrite(this);
    value_ = static_cast<uint8_t>(value);
    return *this;
  }
  operator uint8_t() const {  // NOLINT: reads as uint8_t
    RecordByteRead(this);
    return value_;
  }

 private:
  uint8_t value_ = 0;
};
static_assert(sizeof(RecordingByte) == 1);

using MachineByte = RecordingByte;

#else

using MachineByte = uint8_t;

#endif

}  // namespace tandra
