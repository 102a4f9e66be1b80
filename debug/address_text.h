#pragma once
// Reading an address typed by the user or given on a command line: a number or a label. The
// Shift+B box, the command lines and the session file read decimal numbers (ParseAddress); the
// debugger window's boxes, where every address shown is four hex digits, read hex
// (ParseBoxAddress).

#include <cstdint>
#include <optional>
#include <string>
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

// An address typed into the debugger window's Go to, memory or Watch box, and the ROM bank asked
// for at 0x4000-0x7FFF.
struct BoxAddress {
  int32_t Address = 0;  // 0..0xFFFF
  // The bank to show at 0x4000-0x7FFF, 1..0xFF; NoBank for the bank mapped now (and always
  // outside 0x4000-0x7FFF).
  int32_t Bank = NoBank;
  static constexpr int32_t NoBank = -1;
  bool operator==(const BoxAddress&) const = default;
};

// Hex as the debugger shows it: bare hex digits ("0150", "ff40"), or "$150", "0x150", "150h";
// decimal only after "#" ("#336"); "BB:AAAA", bank and address in hex as a .sym file writes them
// ("02:4000"; bank 0 there is bank 1, as the bank select takes it); or a label of the table, with
// its bank. A number comes before a label, except that letters alone ("Face", "add") name the
// label of that name when the table has one, and are hex otherwise. Spaces and tabs around are
// ignored; nothing for anything else and for values outside 0..0xFFFF (a bank outside 0..0xFF).
[[nodiscard]] std::optional<BoxAddress> ParseBoxAddress(std::string_view text, const SymbolTable& symbols);

// The memory view's address goes between its box and the session file, which ParseAddress reads:
// each gives the text as it is where both read it as the same address, and "$XXXX" where they do
// not ("0150" in the box is "$0150" in the file, "336" in the file "$0150" in the box). A bank
// is not kept in the file. Empty for a text its own reader does not take.
std::string BoxTextFromSession(std::string_view text, const SymbolTable& symbols);
std::string SessionTextFromBox(std::string_view text, const SymbolTable& symbols);

// Whether the text could name a label: any label a file can hold (IsLabelName) except those that
// read as a number, in range or not. A command line checks this before the symbol file is read.
bool LooksLikeLabel(std::string_view text);

// The labels of the table that no typed address can name, because they read as a number
// ("1234", "0x200", "$300"), in the order of the file; a reader says so once it has loaded them.
std::vector<Symbol> LabelsReadAsNumbers(const SymbolTable& symbols);

}  // namespace tandra::debug
