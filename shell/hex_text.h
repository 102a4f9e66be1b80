#pragma once
// Numbers as the debugger's views show them, as QStrings: the debugger library's words
// (debug::HexText), upper-case hexadecimal padded with zeros.

#include <QString>
#include <cstdint>

#include "debug/edits.h"

namespace tandra {

// HexText(0x3a, 4) is "003A".
inline QString HexText(int32_t value, int digits) { return QString::fromStdString(debug::HexText(value, digits)); }

}  // namespace tandra
