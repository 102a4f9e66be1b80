/*
 * Lists the instructions leading up to an address by trial decodes over a window of bytes before
 * it. Lengths and labels of the window are gathered once, so the decodes walk tables instead of
 * reading memory and symbols again for every start.
 */
#include "debug/preceding_instructions.h"

#include <algorithm>

#include "core/memory_bus.h"
#include "debug/opcode_facts.h"

namespace tandra::debug {

int32_t InstructionLength(int32_t opcode) { return FactsOf(opcode).Length; }

std::vector<int32_t> PrecedingInstructions(const Machine& m, const SymbolTable& symbols, int32_t address, int count) {
  address &= 0xFFFF;
  if (count <= 0) return {};
  // For 5 instructions the window is 5 * 4 + 16 = 36 bytes, cut off at 0x0000. At address 0 it is
  // empty and so is the result.
  const int32_t lowest = std::max(0, address - count * BytesBackPerInstruction - BytesBackMargin);
  const auto span = static_cast<size_t>(address - lowest);
  // What each byte back there would be as an opcode, and where the labels are.
  std::vector<int32_t> length(span);
  std::vector<bool> labelled(span);
  for (size_t i = 0; i < span; ++i) {
    const int32_t at = lowest + static_cast<int32_t>(i);
    length[i] = InstructionLength(ReadMem(m, at));
    labelled[i] = !LabelAt(symbols, at, m.RomBank).empty();
  }
  const auto landsOnAddress = [&](int32_t start) {
    int32_t at = start;
    while (at < address) {
      const int32_t next = at + length[static_cast<size_t>(at - lowest)];
      // A label on the instruction's first byte is fine, one further in rules the decode out. The
      // bound on address keeps the index inside the table when the last instruction runs past it.
      for (int32_t inside = at + 1; inside < next && inside < address; ++inside) {
        if (labelled[static_cast<size_t>(inside - lowest)]) return false;
      }
      at = next;
    }
    return at == address;
  };
  for (int32_t start = lowest; start < address; ++start) {
    if (!landsOnAddress(start)) continue;
    std::vector<int32_t> path;
    for (int32_t at = start; at < address; at += length[static_cast<size_t>(at - lowest)]) path.push_back(at);
    if (path.size() > static_cast<size_t>(count)) path.erase(path.begin(), path.end() - count);
    return path;
  }
  return {};
}

int32_t ListingStart(const Machine& m, const SymbolTable& symbols, int32_t address, int count) {
  const std::vector<int32_t> before = PrecedingInstructions(m, symbols, address, count);
  return before.empty() ? (address & 0xFFFF) : before.front();
}

}  // namespace tandra::debug
