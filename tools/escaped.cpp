#include "tools/escaped.h"

namespace tandra::headless {

std::string Escaped(std::string_view bytes) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string text;
  for (char c : bytes.substr(0, MostShownBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      text += c;
    } else {
      text += "\\x";
      text += Hex[byte >> 4];
      text += Hex[byte & 0xF];
    }
  }
  if (bytes.size() > MostShownBytes) text += "...";
  return text;
}

}  // namespace tandra::headless
