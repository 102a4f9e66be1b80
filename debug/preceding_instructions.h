#pragma once
// Disassembling backward, for a listing that shows a few instructions before PC or before an
// address it was sent to. Bytes do not say where an instruction starts, so the instructions before
// an address are found by decoding forward: from every start a little way back, only the decodes
// that land exactly on the address and never run across a label (a label marks the start of an
// instruction or of data) are kept, and of those the one from the earliest start, which has had
// the longest run to fall into step with the code.

#include <cstdint>
#include <vector>

#include "core/machine.h"
#include "debug/symbols.h"

namespace tandra::debug {

// How far back the decodes start, in bytes per instruction wanted, plus a margin.
constexpr int32_t BytesBackPerInstruction = 4;
constexpr int32_t BytesBackMargin = 16;

// The addresses of up to count instructions that run into the one at address, in order, the
// nearest last; fewer when no decode lands on it from further back (never from below 0x0000).
std::vector<int32_t> PrecedingInstructions(const Machine& m, const SymbolTable& symbols, int32_t address, int count);

// The first of them, or address itself when there is none: where a listing starts that shows
// count instructions before address.
int32_t ListingStart(const Machine& m, const SymbolTable& symbols, int32_t address, int count);

// The length of the instruction that starts with opcode (OpcodeFacts::Length).
int32_t InstructionLength(int32_t opcode);

}  // namespace tandra::debug
