/*
 * Checks a table of typed texts against the number, or absence of one, that ParseBreakAddress must
 * return.
 */
#include <gtest/gtest.h>

#include "debug/break_address.h"

namespace tandra::debug {
namespace {

TEST(ParseBreakAddress, AcceptsDecimalAndPrefixedHexOnly) {
  // The limit is int32_t's, not the address space's: -1 passes, and 2147483647 does while
  // 2147483648 gives no value.
  struct Case { const char* text; std::optional<int32_t> value; } cases[] = {
      {"336", 336}, {"0", 0}, {" 42 ", 42}, {"0x150", 0x150}, {"0XfFfF", 0xFFFF}, {"-1", -1},
      {"2147483647", 2147483647}, {"0x7FFFFFFF", 0x7FFFFFFF},
      {"", std::nullopt}, {"  ", std::nullopt}, {"abc", std::nullopt}, {"12a", std::nullopt},
      {"0x", std::nullopt}, {"0x-5", std::nullopt}, {"2147483648", std::nullopt},
      {"0x80000000", std::nullopt}, {"1.5", std::nullopt}, {"150h", std::nullopt},
  };
  // Quotes keep the empty and blank texts visible in a failure message.
  for (const auto& k : cases) EXPECT_EQ(ParseBreakAddress(k.text), k.value) << "'" << k.text << "'";
}

}  // namespace
}  // namespace tandra::debug
