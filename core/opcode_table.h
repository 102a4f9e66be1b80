#pragma once
#include <array>

#include "core/instructions.h"

namespace tandra {

extern const std::array<Handler, 256> OpcodeTable;
extern const std::array<Handler, 256> CbTable;

}  // namespace tandra
