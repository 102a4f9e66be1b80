#pragma once
// Reading a breakpoint address typed into the Shift+B box: a whole decimal number, or 0x-prefixed
// hex.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tandra::debug {

// Empty text, stray characters or a value outside the 32-bit signed range give no address.
[[nodiscard]] std::optional<int32_t> ParseBreakAddress(std::string_view text);

}  // namespace tandra::debug
