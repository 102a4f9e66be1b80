/*
 * Turns typed addresses into numbers through two readers that share Hex, the trimming and the
 * label lookup. ParseAddress goes through Number, where bare digits are decimal; ParseBoxAddress
 * goes through BoxNumber, where they are hex, and can also give a ROM bank. The two conversion
 * functions run both readers on one text and write "$XXXX" where the text cannot be kept. Nothing
 * is stored between calls: the symbol table is passed in and only read.
 */
#include "debug/address_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "debug/break_address.h"

namespace tandra::debug {

namespace {

// The whole text must be used up and fit in 32 signed bits. from_chars takes a minus sign, so "-1"
// gives -1; a caller that must refuse signs checks the digits first.
std::optional<int32_t> Hex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The text must not be empty, since its first and last characters are looked at. A value out of
// range still comes back, so "70000" counts as a number.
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

bool IsTypedHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool AllHexDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTypedHexDigit);
}

// A number as the debugger's boxes read it: hex in every form, decimal after "#".
std::optional<int32_t> BoxNumber(std::string_view text) {
  // Bare digits are hex here: "336" gives 0x336, which is 822, where Number gives 336.
  if (AllHexDigits(text)) return Hex(text);
  if (text.front() == '#') {
    const std::string_view digits = text.substr(1);
    // The digits are checked first because from_chars would take the minus in "#-5".
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  }
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return AllHexDigits(text.substr(2)) ? Hex(text.substr(2)) : std::nullopt;
  }
  if (text.front() == '$') return AllHexDigits(text.substr(1)) ? Hex(text.substr(1)) : std::nullopt;
  if ((text.back() == 'h' || text.back() == 'H') && std::isdigit(static_cast<unsigned char>(text.front()))) {
    const std::string_view digits = text.substr(0, text.size() - 1);
    return AllHexDigits(digits) ? Hex(digits) : std::nullopt;
  }
  return std::nullopt;
}

bool InRange(std::optional<int32_t> address) { return address && *address >= 0 && *address <= 0xFFFF; }

// The bank shown at the address: only the switched area has one, and bank 0 there is bank 1.
int32_t BankAt(int32_t address, int32_t bank) {
  if (address < 0x4000 || address > 0x7FFF) return BoxAddress::NoBank;
  return std::max(bank, 1);
}

std::string DollarHex(int32_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", static_cast<unsigned>(address));
  return text;
}

}  // namespace

// The result is a view into the caller's characters and lives no longer than they do.
std::string_view TrimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<int32_t> ParseAddress(std::string_view text, const SymbolTable& symbols) {
  text = TrimmedBlanks(text);
  if (text.empty()) return std::nullopt;
  std::optional<int32_t> address = Number(text);
  // Labels are tried only when Number gives nothing, so "70000" is refused below even if a label
  // has that name.
  if (!address) {
    if (const std::optional<Symbol> symbol = FindSymbol(symbols, text)) address = symbol->Address;
  }
  if (!address || *address < 0 || *address > 0xFFFF) return std::nullopt;
  return address;
}

std::optional<BoxAddress> ParseBoxAddress(std::string_view text, const SymbolTable& symbols) {
  text = TrimmedBlanks(text);
  if (text.empty()) return std::nullopt;
  const bool lettersOnly =
      std::none_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  // "Face" skips this block so that a label of that name can win; "ff40" has digits and is read as
  // a number at once.
  if (!(AllHexDigits(text) && lettersOnly)) {
    if (const std::optional<int32_t> number = BoxNumber(text)) {
      if (!InRange(number)) return std::nullopt;
      return BoxAddress{*number};
    }
    if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
      const std::string_view bank = text.substr(0, colon);
      const std::string_view address = text.substr(colon + 1);
      // A text with a colon is settled here and never reaches the labels. The digit test also
      // refuses an empty half, as in ":4000".
      if (!AllHexDigits(bank) || !AllHexDigits(address)) return std::nullopt;
      const std::optional<int32_t> bankNumber = Hex(bank);
      const std::optional<int32_t> addressNumber = Hex(address);
      if (!bankNumber || *bankNumber > 0xFF || !InRange(addressNumber)) return std::nullopt;
      return BoxAddress{*addressNumber, BankAt(*addressNumber, *bankNumber)};
    }
  }
  if (const std::optional<Symbol> symbol = FindSymbol(symbols, text)) {
    return BoxAddress{symbol->Address, BankAt(symbol->Address, symbol->Bank)};
  }
  // Letters alone that name no label are hex after all.
  if (lettersOnly && AllHexDigits(text)) {
    // "Face" gives 0xFACE, while "added" gives 0xADDED, which is past 0xFFFF and refused.
    const std::optional<int32_t> number = Hex(text);
    if (InRange(number)) return BoxAddress{*number};
  }
  return std::nullopt;
}

std::string BoxTextFromSession(std::string_view text, const SymbolTable& symbols) {
  const std::optional<int32_t> address = ParseAddress(text, symbols);
  if (!address) return {};
  const std::optional<BoxAddress> inBox = ParseBoxAddress(text, symbols);
  // Only the addresses are compared, so a label in the switched area can keep its name, and with
  // it its bank.
  if (inBox && inBox->Address == *address) return std::string(TrimmedBlanks(text));
  return DollarHex(*address);
}

std::string SessionTextFromBox(std::string_view text, const SymbolTable& symbols) {
  const std::optional<BoxAddress> inBox = ParseBoxAddress(text, symbols);
  if (!inBox) return {};
  const std::optional<int32_t> address = ParseAddress(text, symbols);
  // A label at 0x4000-0x7FFF comes with a bank, so it is written as its address, such as "$4100".
  if (address && *address == inBox->Address && inBox->Bank == BoxAddress::NoBank) {
    return std::string(TrimmedBlanks(text));
  }
  return DollarHex(inBox->Address);
}

bool LooksLikeLabel(std::string_view text) { return IsLabelName(text) && !Number(text); }

// Tests with Number, as ParseAddress does, so a label "ff40" is not listed although the boxes read
// it as hex. Each name comes from the table, so FindSymbol is expected to find it.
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
