#include "debug/address_text.h"

#include <cctype>
#include <charconv>

#include "debug/break_address.h"

namespace tandra::debug {

namespace {

std::optional<int32_t> Hex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<int32_t> Number(std::string_view text) {
  // The breakpoint box's own forms (decimal, 0x hex) first, so that any address in 0..0xFFFF it
  // takes reads the same here; the range check below refuses the rest.
  if (auto value = ParseBreakAddress(text)) return value;
  if (text.front() == '$') return Hex(text.substr(1));
  if ((text.back() == 'h' || text.back() == 'H') && std::isdigit(static_cast<unsigned char>(text.front()))) {
    return Hex(text.substr(0, text.size() - 1));
  }
  return std::nullopt;
}

}  // namespace

std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<int32_t> ParseAddress(std::string_view text, const SymbolTable& symbols) {
  text = TrimmedBlanks(text);
  if (text.empty()) return std::nullopt;
  std::optional<int32_t> address = Number(text);
  if (!address) {
    if (const std::optional<Symbol> symbol = FindSymbol(symbols, text)) address = symbol->Address;
  }
  if (!address || *address < 0 || *address > 0xFFFF) return std::nullopt;
  return address;
}

bool LooksLikeLabel(std::string_view text) { return IsLabelName(text) && !Number(text); }

std::vector<Symbol> LabelsReadAsNumbers(const SymbolTable& symbols) {
  std::vector<Symbol> shadowed;
  for (size_t i = 0; i < symbols.Size(); ++i) {
    const Symbol symbol = symbols[i];
    // A name given twice names its first label only: the one whose name is the same text.
    if (Number(symbol.Name) && FindSymbol(symbols, symbol.Name)->Name.data() == symbol.Name.data()) {
      shadowed.push_back(symbol);
    }
  }
  return shadowed;
}

}  // namespace tandra::debug
