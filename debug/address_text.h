#pragma once
// Reading an address typed by the user or given on a command line: a number or a label.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "debug/symbols.h"

namespace tandra::debug {

// The text without the spaces and tabs around it.
std::string_view TrimmedBlanks(std::string_view text);

// Decimal ("336"), hex as "0x150", "$150" or "150h" (the last must start with a digit, so that
// "FFh" stays a label), or a label of the table. Spaces and tabs around are ignored. A number
// comes before a label: text that reads as a number is that number, whatever labels are loaded,
// so that an address means the same with every label file. Gives nothing for anything else and
// for values outside 0..0xFFFF.
[[nodiscard]] std::optional<int32_t> ParseAddress(std::string_view text, const SymbolTable& symbols);

// Whether the text could name a label: any label a file can hold (IsLabelName) except those that
// read as a number, in range or not. A command line checks this before the symbol file is read.
bool LooksLikeLabel(std::string_view text);

// The labels of the table that no typed address can name, because they read as a number
// ("1234", "0x200", "$300"), in the order of the file; a reader says so once it has loaded them.
std::vector<Symbol> LabelsReadAsNumbers(const SymbolTable& symbols);

}  // namespace tandra::debug
