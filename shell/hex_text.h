#pragma once
// Numbers as the debugger's views show them: upper-case hexadecimal, padded with zeros.

#include <QString>
#include <cstdint>

namespace tandra {

// HexText(0x3a, 4) is "003A".
inline QString HexText(int32_t value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

}  // namespace tandra
