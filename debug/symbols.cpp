#include "debug/symbols.h"

#include <charconv>

#include "files/text_file.h"

namespace tandra::debug {

namespace {

// Only the switchable area tells banks apart; elsewhere the CPU sees one thing at an address.
int64_t PlaceKey(int32_t bank, int32_t address) {
  if (address < 0x4000 || address >= 0x8000) return address;
  return (static_cast<int64_t>(bank) << 16) | address;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool ParseHex(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

// One "BB:AAAA Label" line without its comment; false when it is not of that form.
bool ParseLine(std::string_view line, Symbol& symbol) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  size_t space = 0;
  while (space < line.size() && !IsBlank(line[space])) ++space;
  const std::string_view place = line.substr(0, space);
  std::string_view name = line.substr(space);
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  if (!IsLabelName(name)) return false;
  const size_t colon = place.find(':');
  if (colon == std::string_view::npos) return false;
  if (!ParseHex(place.substr(0, colon), symbol.Bank) || symbol.Bank < 0) return false;
  if (!ParseHex(place.substr(colon + 1), symbol.Address)) return false;
  if (symbol.Address < 0 || symbol.Address > 0xFFFF) return false;
  symbol.Name = std::string(name);
  return true;
}

}  // namespace

bool IsLabelName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (IsBlank(c) || c == '\n' || c == ';') return false;
  }
  return true;
}

void ParseSymbols(std::string_view text, SymbolTable& table) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = line.substr(0, line.find(';'));
    Symbol symbol;
    if (!ParseLine(line, symbol)) continue;
    const size_t index = table.Symbols.size();
    table.ByName.try_emplace(symbol.Name, index);
    // Bank 0 is the only one the CPU sees at 0x0000-0x3FFF.
    if (symbol.Address >= 0x4000 || symbol.Bank == 0) {
      table.ByPlace.try_emplace(PlaceKey(symbol.Bank, symbol.Address), index);
    }
    table.Symbols.push_back(std::move(symbol));
  }
}

Result<SymbolTable> LoadSymbols(const std::string& path) {
  const Result<std::string> text =
      files::ReadSmallTextFile(path, "the symbol file '" + path + "'", "a symbol file", MaxSymbolFileBytes);
  if (!text) return text.Failure();
  SymbolTable table;
  ParseSymbols(text.Value(), table);
  return table;
}

std::string SymbolPathFor(const std::string& cartridgePath) {
  const size_t slash = cartridgePath.find_last_of('/');
  const size_t dot = cartridgePath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? cartridgePath.substr(0, dot) : cartridgePath) + ".sym";
}

const std::string* LabelAt(const SymbolTable& table, int32_t address, int32_t romBank) {
  address &= 0xFFFF;
  const auto found = table.ByPlace.find(PlaceKey(romBank, address));
  return found == table.ByPlace.end() ? nullptr : &table.Symbols[found->second].Name;
}

const Symbol* FindSymbol(const SymbolTable& table, std::string_view name) {
  const auto found = table.ByName.find(std::string(name));
  return found == table.ByName.end() ? nullptr : &table.Symbols[found->second];
}

}  // namespace tandra::debug
