#include "core/memory_bus.h"

namespace tandra {

// Any write to 0x2000-0x3FFF picks the bank seen at 0x4000-0x7FFF. The value is not masked to
// a bank-number field, and bank 0 cannot be selected there.
void SelectBank(Machine& m, int32_t value) {
  m.RomBank = value > 0 ? static_cast<int16_t>(value) : int16_t{1};
}

// The game writes a select bit and reads back the keys of that half; the result is latched
// here, so keys pressed later show only after the next write.
void WriteJoypadRegister(Machine& m, int32_t value) {
  int32_t latched;
  if (value & 0x20) {
    latched = ~m.JoyDirections & 0xDF;
  } else if (value & 0x10) {
    latched = ~m.JoyButtons & 0xEF;
  } else {
    latched = 0xFF;
  }
  m.Ram[AddrP1 - 0x8000] = latched;
}

// The whole 160-byte copy to sprite memory happens at once; the written value is not stored.
void RunSpriteDma(Machine& m, int32_t value) {
  int32_t source = value * 256;
  for (int32_t i = 0; i < 160; ++i) {
    m.Ram[0xFE00 - 0x8000 + i] = ReadMem(m, source + i);
  }
}

}  // namespace tandra
