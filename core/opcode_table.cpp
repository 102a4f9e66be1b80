/*
 * Defines three of the header's extern tables, each as a copy of the matching OpcodeMap array.
 */
#include "core/opcode_table.h"

#include "core/opcode_map.h"

namespace tandra {

const std::array<Handler, 256> OpcodeTable = OpcodeMap::Handlers;
const std::array<bool, 256> OpcodeLeavesPCAlone = OpcodeMap::LeavesPCAlone;
const std::array<OnItself, 256> OpcodeOnItself = OpcodeMap::LandingOnItself;

}  // namespace tandra
