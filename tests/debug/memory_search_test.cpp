// The memory view's search: the bytes as typed, and the next match, wrapping round the space.

#include "debug/memory_search.h"

#include <gtest/gtest.h>

#include "tests/debug/debug_fixture.h"

namespace tandra::debug {
namespace {

using tandra::testing::MachineWithCode;
using tandra::testing::Poke;

TEST(MemorySearch, ReadsHexBytesAsTyped) {
  struct Case {
    std::string text;
    std::vector<uint8_t> bytes;  // empty: refused
  } cases[] = {
      {"3E 01", {0x3E, 0x01}},
      {"3e01", {0x3E, 0x01}},
      {"  3E\t1 ", {0x3E, 0x01}},
      {"C3 5001", {0xC3, 0x50, 0x01}},
      {"0", {0x00}},
      {"", {}},
      {"   ", {}},
      {"3E0", {}},
      {"3E,01", {}},
      {"$3E", {}},
      {"0x3E", {}},
      {"GG", {}},
      {std::string(128, 'A'), std::vector<uint8_t>(64, 0xAA)},
      {std::string(130, 'A'), {}},
  };
  for (const Case& k : cases) {
    const auto bytes = ParseSearchBytes(k.text);
    EXPECT_EQ(bytes.value_or(std::vector<uint8_t>{}), k.bytes) << '"' << k.text << '"';
  }
  EXPECT_EQ(SearchBytesText({0x3E, 0x01}), "3E 01");
}

TEST(MemorySearch, FindsTheNextMatchAndWraps) {
  Machine m = MachineWithCode({0x3E, 0x01}, 0x0150);
  Poke(m, 0xC012, {0x3E, 0x01});
  Poke(m, 0xFFFF, {0xAA});
  Poke(m, 0x0000, {0xBB});
  Poke(m, 0x4100, {0x77, 0x66});  // in bank 1, which is mapped
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t from;
    int32_t found;  // -1: nowhere
  } cases[] = {
      {{0x3E, 0x01}, 0x0000, 0x0150},
      {{0x3E, 0x01}, 0x0150, 0x0150},  // a match at the start counts
      {{0x3E, 0x01}, 0x0151, 0xC012},
      {{0x3E, 0x01}, 0xC013, 0x0150},  // round past 0xFFFF
      {{0xAA, 0xBB}, 0x0001, 0xFFFF},  // a match over the end of the space
      {{0x77, 0x66}, 0x0000, 0x4100},
      {{0x3E, 0x02}, 0x0000, -1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(FindBytes(m, k.bytes, k.from).value_or(-1), k.found) << SearchBytesText(k.bytes) << " from " << k.from;
  }
  m.RomBank = 2;  // the bytes of bank 1 are not seen now
  EXPECT_FALSE(FindBytes(m, {0x77, 0x66}, 0).has_value());
}

}  // namespace
}  // namespace tandra::debug
