#include "debug/bank_view.h"

#include <algorithm>
#include <cstddef>

namespace tandra::debug {

const Machine& BankView::Of(const Machine& m, int32_t bank) {
  if (bank < 0 || bank == m.RomBank) return m;
  static_cast<MachineFields&>(copy_) = m;
  copy_.RomBank = static_cast<int16_t>(bank);
  copy_.Ram = m.Ram;
  // The other banks' entries stay as they are: ReadMem reaches only bank 0 and the bank mapped.
  if (copy_.RomBanks.size() != m.RomBanks.size()) copy_.RomBanks.assign(m.RomBanks.size(), 0);
  std::copy_n(m.RomBanks.begin(), BankSize, copy_.RomBanks.begin());
  if (bank < m.RomBankCount) {
    const auto from = m.RomBanks.begin() + static_cast<std::ptrdiff_t>(bank) * BankStride;
    std::copy_n(from, BankSize, copy_.RomBanks.begin() + static_cast<std::ptrdiff_t>(bank) * BankStride);
  }
  return copy_;
}

}  // namespace tandra::debug
