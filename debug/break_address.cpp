/*
 * Reads a typed number by trimming blanks, choosing the base from the prefix and requiring
 * from_chars to use up every character.
 */
#include "debug/break_address.h"

#include <charconv>

namespace tandra::debug {

std::optional<int32_t> ParseBreakAddress(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;

  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
    // from_chars would take a minus after the prefix, so "0x-5" is refused here.
    if (text.front() == '-' || text.front() == '+') return std::nullopt;
  }
  // from_chars takes no plus sign; without this "+336" would fail.
  if (base == 10 && text.front() == '+') text.remove_prefix(1);

  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tandra::debug
