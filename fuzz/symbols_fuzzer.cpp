// Feeds arbitrary text to the label (.sym) reader and checks every lookup against a plain model:
// each name finds the first label of that name, and each place shows the first label the CPU
// sees there with the label's bank mapped.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "debug/symbols.h"

using namespace tandra;
using namespace tandra::debug;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SymbolTable table;
  ParseSymbols(text, table);

  std::map<std::string_view, size_t> firstNamed;
  std::map<std::pair<int32_t, int32_t>, size_t> firstPlaced;  // by the bank as the CPU tells them apart
  for (size_t i = 0; i < table.Size(); ++i) {
    const Symbol symbol = table[i];
    if (!IsLabelName(symbol.Name) || symbol.Bank < 0 || symbol.Address < 0 || symbol.Address > 0xFFFF) __builtin_trap();
    firstNamed.emplace(symbol.Name, i);
    const bool banked = symbol.Address >= 0x4000 && symbol.Address < 0x8000;
    if (banked) {
      firstPlaced.emplace(std::pair{symbol.Bank, symbol.Address}, i);
    } else if (symbol.Address >= 0x8000 || symbol.Bank == 0) {
      firstPlaced.emplace(std::pair{-1, symbol.Address}, i);
    }
  }
  for (const auto& [name, index] : firstNamed) {
    const std::optional<Symbol> found = FindSymbol(table, name);
    if (!found || found->Name.data() != table[index].Name.data()) __builtin_trap();
  }
  for (size_t i = 0; i < table.Size(); ++i) {
    const Symbol symbol = table[i];
    const bool banked = symbol.Address >= 0x4000 && symbol.Address < 0x8000;
    const auto first = firstPlaced.find({banked ? symbol.Bank : -1, symbol.Address});
    const std::string_view shown = LabelAt(table, symbol.Address, symbol.Bank);
    if (first == firstPlaced.end()) {
      if (!shown.empty()) __builtin_trap();  // a label of another bank below 0x4000
    } else if (shown.data() != table[first->second].Name.data()) {
      __builtin_trap();
    }
    // One bank along, a banked place shows only a label of that bank.
    if (banked && symbol.Bank < INT32_MAX) {
      const auto other = firstPlaced.find({symbol.Bank + 1, symbol.Address});
      const std::string_view next = LabelAt(table, symbol.Address, symbol.Bank + 1);
      if ((other == firstPlaced.end()) != next.empty()) __builtin_trap();
    }
  }
  return 0;
}
