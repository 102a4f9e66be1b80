#pragma once
// What happens at the end of every line, in both frame loops and the tests' reference.

#include "core/frame_loop.h"
#include "core/operands.h"

namespace tandra {

// The divider, the line counter, the coincidence and the V-blank request, once per line.
// Every register is read and written through the bus at its step, so values the game stored
// during the line are where each step starts from.
inline void EndLine(Machine& m) {
  int32_t div = ReadMem(m, AddrDIV);
  WriteMem(m, AddrDIV, div == 0 ? 255 : div - 1);

  int32_t next = ReadMem(m, AddrLY) + 1;
  if (next >= LinesPerFrame) next = 0;
  WriteMem(m, AddrLY, next);

  if (next == ReadMem(m, AddrLYC)) {
    int32_t stat = ReadMem(m, AddrSTAT);
    WriteMem(m, AddrSTAT, stat | 4);
    if ((stat & 0x40) && LcdIsOn(m) && (ReadMem(m, AddrIE) & 2)) {
      WriteMem(m, AddrIF, ReadMem(m, AddrIF) | 2);
    }
  } else {
    WriteMem(m, AddrSTAT, ReadMem(m, AddrSTAT) & 0xFB);
  }

  if (ReadMem(m, AddrLY) == 144) {
    WriteMem(m, AddrSTAT, (ReadMem(m, AddrSTAT) & 0xFC) | 1);
    if (LcdIsOn(m) && (ReadMem(m, AddrIE) & 1)) {
      WriteMem(m, AddrIF, ReadMem(m, AddrIF) | 1);
      if (m.IME) {
        // A HALT waiting at PC is stepped over so that the handler returns past it.
        if (ReadMem(m, m.PC) == 0x76) m.PC = (m.PC + 1) & 0xFFFF;
        PushWord(m, m.PC);
        m.PC = 0x0040;
      }
    }
  }
}

}  // namespace tandra
