#pragma once
// Reading an address typed by the user or given on a command line: a number or a label.

#include <cstdint>
#include <optional>
#include <string_view>

#include "debug/symbols.h"

namespace tandra::debug {

// Decimal ("336"), hex as "0x150", "$150" or "150h" (the last must start with a digit, so that it
// cannot be a label), or a label of the table. Spaces and tabs around are ignored; numbers come
// before labels. Gives nothing for anything else and for values outside 0..0xFFFF.
[[nodiscard]] std::optional<int32_t> ParseAddress(std::string_view text, const SymbolTable& symbols);

// Whether the text could name a label: a letter, '_' or '.' first, and no blank. A command line
// checks this before the symbol file is read.
bool LooksLikeLabel(std::string_view text);

}  // namespace tandra::debug
