#pragma once
#include <array>

#include "core/instructions.h"

namespace tandra {

extern const std::array<Handler, 256> OpcodeTable;
extern const std::array<Handler, 256> CbTable;

// True for the opcodes whose instruction derives from LeavesPC: no operand, no jump, no
// interrupt. In the frame loop's form these neither get PC stored nor have it read back.
extern const std::array<bool, 256> OpcodeLeavesPCAlone;

// What each opcode did besides when it left PC on its own address (see OnItself): the jumps and
// HALT only wait, a restart pushes, anything else acts.
extern const std::array<OnItself, 256> OpcodeOnItself;

}  // namespace tandra
