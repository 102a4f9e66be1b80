#pragma once
// Labels read from a cartridge's .sym file: lines "BB:AAAA Label" (bank and address in hex), with
// ';' starting a comment, as the usual Game Boy assemblers and linkers write them.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"

namespace tandra::debug {

struct Symbol {
  int32_t Bank = 0;
  int32_t Address = 0;  // 0..0xFFFF
  std::string Name;
};

// Lookups are case-sensitive. Where one name or one place has several labels, the first line
// read wins.
struct SymbolTable {
  std::vector<Symbol> Symbols;  // in the order of the file
  std::unordered_map<std::string, size_t> ByName;
  // Bank 0x0000-0x3FFF and 0x8000-0xFFFF by address; 0x4000-0x7FFF by bank and address.
  std::unordered_map<int64_t, size_t> ByPlace;
};

// Whether the text can be a label of a file: at least one byte, and no blank (space, tab, CR,
// LF) or ';', which ends a line's label or starts its comment. Any other byte may be in it.
bool IsLabelName(std::string_view text);

// A label file is typed or written by a tool; anything larger is not one.
constexpr std::uintmax_t MaxSymbolFileBytes = 16u * 1024u * 1024u;

// Adds the labels of the text to the table. Lines that are not of the form (section headers such
// as "[labels]", notes of other tools) are passed over, so that files of every linker load.
void ParseSymbols(std::string_view text, SymbolTable& table);

// The labels of the file at path; a failure's message names the file and the reason.
Result<SymbolTable> LoadSymbols(const std::string& path);

// The .sym file that belongs beside a cartridge: "game.gb" gives "game.sym".
std::string SymbolPathFor(const std::string& cartridgePath);

// The label of an address as the CPU sees it with romBank mapped at 0x4000-0x7FFF; nullptr when
// there is none, or when it belongs to a bank that is not mapped there now.
[[nodiscard]] const std::string* LabelAt(const SymbolTable& table, int32_t address, int32_t romBank);

[[nodiscard]] const Symbol* FindSymbol(const SymbolTable& table, std::string_view name);

}  // namespace tandra::debug
