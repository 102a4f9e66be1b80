/*
 * Instantiates the CB handler template for every second byte and gathers the handlers into one
 * table indexed by that byte.
 */
#include "core/cb_instructions.h"

#include <cstddef>
#include <utility>

#include "core/opcode_table.h"

namespace tandra {

namespace {

template <std::size_t... Codes>
constexpr std::array<Handler, 256> MakeCbTable(std::index_sequence<Codes...>) {
  // Codes expands in ascending order, so entry 0x47 is CbInstruction<0x47>, a test of bit 0.
  return {CbInstruction<static_cast<int>(Codes)>...};
}

}  // namespace

const std::array<Handler, 256> CbTable = MakeCbTable(std::make_index_sequence<256>());

}  // namespace tandra
