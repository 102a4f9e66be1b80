#pragma once
// A run-mode frame of busy code: loads, arithmetic, memory traffic, calls, stack and CB
// instructions in a loop with no HALT, so every one of the 8680 slots runs a real instruction.
// The core's and the debugger's benchmarks run the same frame, so their figures compare.

#include <benchmark/benchmark.h>

#include <iterator>

#include "core/machine.h"

namespace tandra::bench {

constexpr int32_t BusyLoop[] = {
    0x21, 0x00, 0xC0,  // 0x100 LD HL,0xC000
    0x06, 0x10,        // 0x103 LD B,16
    0x2A,              // 0x105 LD A,(HL+)
    0x80,              //       ADD A,B
    0xA9,              //       XOR C
    0x77,              //       LD (HL),A
    0xCD, 0x30, 0x01,  //       CALL 0x130
    0xCB, 0x37,        //       SWAP A
    0xCB, 0x3F,        //       SRL A
    0xCB, 0x5F,        //       BIT 3,A
    0xC5,              //       PUSH BC
    0xD1,              //       POP DE
    0x05,              //       DEC B
    0x20, 0xEE,        //       JR NZ,0x105
    0xC3, 0x00, 0x01,  //       JP 0x100
};
constexpr int32_t Subroutine[] = {0x0C, 0x57, 0xC9};  // 0x130 INC C; LD D,A; RET

constexpr int BusyFrameInstructions = 8680;

inline void LoadBusyFrame(Machine& m) {
  m.RomBankCount = 3;
  m.RomBanks.assign(3 * BankStride, 0);
  for (size_t i = 0; i < std::size(BusyLoop); ++i) m.RomBanks[0x100 + i] = BusyLoop[i];
  for (size_t i = 0; i < std::size(Subroutine); ++i) m.RomBanks[0x130 + i] = Subroutine[i];
  ResetCpu(m);
  m.RomBank = 1;
  m.BreakAddress = -1;
  m.Ram[AddrLCDC - 0x8000] = 0x91;
}

// Runs the busy frame once an iteration with runFrame(m), counting instructions as items.
template <class RunFrame>
void MeasureBusyFrames(benchmark::State& state, Machine& m, RunFrame&& runFrame) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(runFrame(m));
    benchmark::DoNotOptimize(m.A);
  }
  state.SetItemsProcessed(state.iterations() * BusyFrameInstructions);
}

}  // namespace tandra::bench
