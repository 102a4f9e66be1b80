#include "core/memory_bus.h"

#include <algorithm>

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
// Sources in RAM and in bank 0 are copied as blocks (a game may start one many times a frame);
// a source in the switched bank is read byte by byte as the bus reads it.
void RunSpriteDma(Machine& m, int32_t value) {
  constexpr int32_t Length = 160;
  MachineByte* oam = &m.Ram[0xFE00 - 0x8000];
  // The source is a whole page, so its 160 bytes never wrap past 0xFFFF.
  const int32_t source = static_cast<int32_t>((static_cast<uint32_t>(value) << 8) & 0xFF00);
  // Byte copies (memmove for plain bytes), so that a build whose bytes record their accesses sees
  // the copy's. A source page in RAM never overlaps sprite memory but at 0xFE00 itself, where the
  // copy would leave every byte where it is and so is not made.
  if (source >= 0x8000) {
    if (source != 0xFE00) std::copy_n(&m.Ram[source - 0x8000], Length, oam);
  } else if (source < 0x4000) {
    std::copy_n(&m.RomBanks[source], Length, oam);
  } else {
    for (int32_t i = 0; i < Length; ++i) oam[i] = ReadMem(m, source + i);
  }
}

void PushWordThroughBus(Machine& m, int32_t value) {
  WriteMem(m, m.SP, value & 0xFF);
  WriteMem(m, (m.SP + 1) & 0xFFFF, (value >> 8) & 0xFF);
}

}  // namespace tandra
