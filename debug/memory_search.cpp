/*
 * Turns typed hex into bytes and bytes into text, and scans the 64 KB address space for them. The
 * scan reads through ReadMem, so a match depends on what is mapped at that moment.
 */
#include "debug/memory_search.h"

#include "core/memory_bus.h"
#include "debug/edits.h"

namespace tandra::debug {

std::optional<std::vector<uint8_t>> ParseSearchBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    const std::string_view group = text.substr(i, end - i);
    // A lone digit is a byte of its own: "3 E" gives 03 and 0E, while "3E0" is refused.
    if (group.size() > 1 && group.size() % 2 != 0) return std::nullopt;
    for (size_t k = 0; k < group.size(); k += 2) {
      const std::optional<int32_t> byte = ParseHexValue(group.substr(k, 2), 0xFF);
      if (!byte) return std::nullopt;
      bytes.push_back(static_cast<uint8_t>(*byte));
    }
    if (bytes.size() > MaxSearchBytes) return std::nullopt;
    i = end;
  }
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::string SearchBytesText(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (const uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += HexText(byte, 2);
  }
  return text;
}

std::optional<int32_t> FindBytes(const Machine& m, const std::vector<uint8_t>& bytes, int32_t from) {
  if (bytes.empty()) return std::nullopt;
  for (int32_t k = 0; k < 0x10000; ++k) {
    // Each address is tried once as a start: from 0xFFFE the order is 0xFFFE, 0xFFFF, 0x0000 and
    // on up to 0xFFFD.
    const int32_t address = (from + k) & 0xFFFF;
    size_t matched = 0;
    while (matched < bytes.size() && ReadMem(m, address + static_cast<int32_t>(matched)) == bytes[matched]) ++matched;
    if (matched == bytes.size()) return address;
  }
  return std::nullopt;
}

}  // namespace tandra::debug
