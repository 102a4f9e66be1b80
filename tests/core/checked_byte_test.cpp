// The core built with TANDRA_CHECK_BYTE_STORES: every store of a value outside 0..255 into a
// register or memory is reported here, and fails the test that made it. The lockstep, frame and
// instruction tests linked with this file so show that the program stores only bytes.

#include <gtest/gtest.h>

#include <vector>

#include "core/operand_access.h"
#include "tests/core/core_fixture.h"

namespace tandra {

namespace testing {
namespace {
bool catchingStores = false;
std::vector<int32_t> caughtStores;
}  // namespace
}  // namespace testing

void ReportByteOutOfRange(int32_t value) {
  if (testing::catchingStores) {
    testing::caughtStores.push_back(value);
    return;
  }
  ADD_FAILURE() << "a byte store of " << value << ", outside 0..255";
}

namespace testing {
namespace {

static_assert(std::is_same_v<MachineByte, CheckedByte>, "this program checks the byte stores");

// Stores into each kind of byte the machine has, with values in and out of range: only the ones
// out of range are reported, and each keeps its low byte.
TEST(CheckedByteStores, ReportEveryValueOutsideAByte) {
  const int32_t values[] = {0, 255, 256, -1, 0x13C, -0x7FFFFFFF, 0x7FFFFFFF};
  for (int32_t value : values) {
    Machine m = MachineWithCode({});
    catchingStores = true;
    caughtStores.clear();
    WriteMem(m, 0xC000, value);
    Register<OpA>(m) = value;
    m.RomBanks[0x100] = value;
    catchingStores = false;
    const bool outside = value < 0 || value > 255;
    EXPECT_EQ(caughtStores, outside ? std::vector<int32_t>(3, value) : std::vector<int32_t>{}) << value;
    EXPECT_EQ(ReadMem(m, 0xC000), value & 0xFF) << value;
    EXPECT_EQ(m.A, value & 0xFF) << value;
    EXPECT_EQ(ReadMem(m, 0x100), value & 0xFF) << value;
  }
}

}  // namespace
}  // namespace testing
}  // namespace tandra
