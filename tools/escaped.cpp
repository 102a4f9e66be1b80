/*
 * Turns raw bytes into printable ASCII in one loop that both public functions share, differing
 * only in the length limit they pass.
 */
#include "tools/escaped.h"

namespace tandra::headless {

namespace {

std::string EscapedUpTo(std::string_view bytes, size_t mostShown) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    std::string shown;
    if (byte == '\\') {
      shown = "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      shown = bytes[i];
    } else {
      shown = {'\\', 'x', Hex[byte >> 4], Hex[byte & 0xF]};
    }
    // An escape is kept whole or dropped, never split; the dots come on top of the limit, so 40
    // gives at most 43 characters.
    if (text.size() + shown.size() > mostShown) return text + "...";
    text += shown;
  }
  return text;
}

}  // namespace

std::string Escaped(std::string_view bytes) { return EscapedUpTo(bytes, MostShownBytes); }

std::string EscapedName(std::string_view name) { return EscapedUpTo(name, std::string::npos); }

}  // namespace tandra::headless
