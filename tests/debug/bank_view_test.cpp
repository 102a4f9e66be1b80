#include "debug/bank_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/cartridge.h"
#include "core/memory_bus.h"
#include "debug/disassembler.h"

namespace tandra::debug {
namespace {

// Four banks, each byte its bank's number; Ram marked at C000.
Machine FourBanks() {
  std::vector<uint8_t> image(4 * BankSize);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i / BankSize);
  Machine m;
  EXPECT_TRUE(LoadCartridge(m, image).Ok());
  m.Ram[0xC000 - 0x8000] = 0x5A;
  m.PC = 0x4000;
  return m;
}

TEST(BankView, ReadsTheBankAskedForAndTheRestAsTheMachineDoes) {
  const Machine m = FourBanks();
  ASSERT_EQ(m.RomBank, 1);
  BankView view;
  EXPECT_EQ(&view.Of(m, -1), &m);
  EXPECT_EQ(&view.Of(m, 1), &m);
  for (int32_t bank : {2, 3, 0}) {
    const Machine& shown = view.Of(m, bank);
    EXPECT_NE(&shown, &m);
    EXPECT_EQ(shown.RomBank, bank);
    EXPECT_EQ(ReadMem(shown, 0x4000), bank) << bank;
    EXPECT_EQ(ReadMem(shown, 0x7FFF), bank) << bank;
    EXPECT_EQ(ReadMem(shown, 0x0150), 0) << bank;
    EXPECT_EQ(ReadMem(shown, 0xC000), 0x5A) << bank;
    EXPECT_EQ(shown.PC, m.PC);
  }
  // A bank the cartridge lacks reads as the machine would read it there.
  EXPECT_EQ(ReadMem(view.Of(m, 9), 0x4000), 0xFF);
  // The copy follows the machine from one call to the next.
  Machine changed = m;
  changed.Ram[0xC000 - 0x8000] = 0x33;
  EXPECT_EQ(ReadMem(view.Of(changed, 2), 0xC000), 0x33);
  EXPECT_EQ(Disassemble(view.Of(m, 3), 0x4000, {}).Bytes[0], 3);
}

}  // namespace
}  // namespace tandra::debug
