#pragma once
// The machine as it reads with another ROM bank at 0x4000-0x7FFF, for the debugger's listing and
// memory view to show the code and data of a bank the game has not mapped ("02:4000" in Go to, or
// a label of that bank).

#include <cstdint>

#include "core/machine.h"

namespace tandra::debug {

class BankView {
 public:
  // m itself when bank is negative or the one mapped; otherwise a copy of m with bank mapped,
  // made now and kept until the next call. Only the banks it reads (0 and bank) and Ram are
  // copied, so a call costs the same whatever the cartridge's size.
  const Machine& Of(const Machine& m, int32_t bank);

 private:
  Machine copy_;
};

}  // namespace tandra::debug
