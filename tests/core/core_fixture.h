#pragma once
// A machine with a small hand-built cartridge: 32 KiB of zeros (NOPs) plus whatever code a test
// places, started as after a load.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/memory_bus.h"

namespace tandra::testing {

// Places bytes at an address: into the cartridge image below 0x8000, into Ram above.
inline void Poke(Machine& m, int32_t address, const std::vector<int32_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    int32_t a = (address + static_cast<int32_t>(i)) & 0xFFFF;
    if (a < 0x4000) {
      m.RomBanks[a] = bytes[i];
    } else if (a < 0x8000) {
      m.RomBanks[m.RomBank * BankStride + (a - 0x4000)] = bytes[i];
    } else {
      m.Ram.at(static_cast<size_t>(a - 0x8000)) = bytes[i];
    }
  }
}

inline Machine MachineWithCode(const std::vector<int32_t>& code, int32_t at = 0x0100) {
  Machine m;
  m.RomBankCount = 3;
  m.RomBanks.assign(3 * BankStride, 0);
  ResetCpu(m);
  m.RomBank = 1;
  Poke(m, at, code);
  m.PC = at;
  m.BreakAddress = -1;
  return m;
}

// Runs the machine as the program's callers do and records what each call's result asks of
// them, in their order: a single step stops the timer; a frame may ask for the break report,
// then the timer stop, then the redraw.
struct CallRecorder {
  std::vector<std::string> calls;
  std::vector<int32_t> lyAtDraw;
  FrameResult Run(Machine& m, bool singleStep) {
    if (singleStep) calls.push_back("stop");
    const FrameResult result = RunCpu(m, singleStep);
    if (result.Stop == FrameStop::Breakpoint) {
      calls.push_back("break " + std::to_string(result.PC));
      calls.push_back("stop");
    }
    if (result.LcdOn) {
      calls.push_back("draw");
      lyAtDraw.push_back(ReadMem(m, AddrLY));
    }
    return result;
  }
};

}  // namespace tandra::testing
