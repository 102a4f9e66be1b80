#pragma once
// An address told by the nearest label at or before it: "Bump", "Bump+3", or the bare address
// when no label lies close enough before it, as the call stack names routines and return places.

#include <cstdint>
#include <string>

#include "debug/symbols.h"

namespace tandra::debug {

// Labels further back than this name nothing: the address is most likely in another routine.
constexpr int32_t MostLabelOffset = 0x400;

// "Bump+3" (the offset in hex), "Bump", or "" when there is no label within MostLabelOffset
// bytes before the address in the same area (bank 0, the switched bank romBank, or the rest).
std::string LabelWithOffset(const SymbolTable& symbols, int32_t address, int32_t romBank);

}  // namespace tandra::debug
