#pragma once
#include <array>

#include "core/instructions.h"

namespace tandra {

extern const std::array<Handler, 256> OpcodeTable;
// The same instructions in the frame loop's form, taking and returning PC.
extern const std::array<Stepper, 256> OpcodeSteps;
extern const std::array<Handler, 256> CbTable;

// True for the opcodes whose instruction derives from LeavesPC: no operand, no jump, no
// interrupt. The frame loop keeps PC in a register across those instead of reading it back.
extern const std::array<bool, 256> OpcodeLeavesPCAlone;

// True for the jumps and HALT (instructions deriving from MayRepeatOnItself): left on their own
// address, they do the same again until the line ends.
extern const std::array<OnItself, 256> OpcodeOnItself;

}  // namespace tandra
