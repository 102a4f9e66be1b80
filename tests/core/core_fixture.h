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
      m.Ram[a - 0x8000] = bytes[i];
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

// Records what the core asked of its host.
struct RecordingHost : Host {
  std::vector<std::string> calls;
  const Machine* machine = nullptr;
  std::vector<int32_t> lyAtDraw;
  void BreakReport(int32_t pc) override { calls.push_back("break " + std::to_string(pc)); }
  void StopFrameTimer() override { calls.push_back("stop"); }
  void DrawScreen() override {
    calls.push_back("draw");
    if (machine) lyAtDraw.push_back(ReadMem(*machine, AddrLY));
  }
};

}  // namespace tandra::testing
