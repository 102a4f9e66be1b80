#include "debug/nearest_label.h"

#include <algorithm>

#include "debug/edits.h"

namespace tandra::debug {

std::string LabelWithOffset(const SymbolTable& symbols, int32_t address, int32_t romBank) {
  if (symbols.Size() == 0) return {};
  address &= 0xFFFF;
  // A label of bank 0 does not name code in the switched bank, nor the other way round.
  const int32_t areaStart = address < 0x4000 ? 0 : address < 0x8000 ? 0x4000 : 0x8000;
  const int32_t lowest = std::max(areaStart, address - MostLabelOffset);
  for (int32_t at = address; at >= lowest; --at) {
    const std::string_view label = LabelAt(symbols, at, romBank);
    if (label.empty()) continue;
    std::string text(label);
    if (at != address) {
      text += '+';
      text += HexText(address - at, 1);
    }
    return text;
  }
  return {};
}

}  // namespace tandra::debug
