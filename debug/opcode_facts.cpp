#include "debug/opcode_facts.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/cb_instructions.h"
#include "core/opcode_map.h"

namespace tandra::debug {

namespace {

template <class I, template <int> class Family>
struct IsOf : std::false_type {};
template <template <int> class Family, int N>
struct IsOf<Family<N>, Family> : std::true_type {};

// The departures are the map's named handlers (and PUSH AF and POP AF, whose F byte holds two flags).
template <class I>
constexpr Departure DepartureOf() {
  if constexpr (std::is_same_v<I, tandra::Stop>) return Departure::Stop;
  if constexpr (std::is_same_v<I, tandra::Daa>) return Departure::Daa;
  if constexpr (std::is_same_v<I, tandra::AddSPOffsetIgnored>) return Departure::AddSPOffset;
  if constexpr (std::is_same_v<I, tandra::LoadHLSPOffsetIgnored>) return Departure::LoadHLSPOffset;
  if constexpr (std::is_same_v<I, tandra::Undefined>) return Departure::Undefined;
  if constexpr (std::is_same_v<I, tandra::Halt>) return Departure::Halt;
  if constexpr (std::is_same_v<I, tandra::Ccf>) return Departure::Ccf;
  if constexpr (IsOf<I, tandra::AddHLSettingZ>::value) return Departure::AddHLSetsZ;
  if constexpr (std::is_same_v<I, tandra::Push<PairAF>>) return Departure::FlagsPushed;
  if constexpr (std::is_same_v<I, tandra::Pop<PairAF>>) return Departure::FlagsPopped;
  if constexpr (std::is_same_v<I, tandra::CallOrSpriteDma>) return Departure::CallSpriteDma;
  return Departure::None;
}

// An instruction's facts, held to what its base already says about PC: one that leaves PC alone
// has no operand and falls through; the ones that may wait on themselves are the jumps and HALT,
// and the one that may push on itself is the restart.
template <class I>
constexpr OpcodeFacts FactsOfInstruction() {
  constexpr InstructionFacts facts = I::Facts;
  static_assert(!I::LeavesPCAlone || (facts.OperandBytes == 0 && facts.Flow == ControlFlow::FallsThrough &&
                                      facts.Interrupts == InterruptTaking::Never));
  static_assert((I::LandingOnItself == OnItself::Waits) ==
                (facts.Flow == ControlFlow::Jumps || facts.Flow == ControlFlow::Halts));
  static_assert((I::LandingOnItself == OnItself::PushesReturn) == (facts.Flow == ControlFlow::Restarts));
  OpcodeFacts out;
  static_cast<InstructionFacts&>(out) = facts;
  out.Length = static_cast<int8_t>(1 + facts.OperandBytes);
  out.Departs = DepartureOf<I>();
  out.Prefix = std::is_same_v<I, tandra::PrefixCB>;
  return out;
}

template <size_t... Opcodes>
constexpr std::array<OpcodeFacts, 256> FactsOfMap(std::index_sequence<Opcodes...>) {
  return {FactsOfInstruction<OpcodeMap::At<Opcodes>>()...};
}

// The CB page: two bytes each, and the shift group's SWAP leaves the flags alone.
constexpr std::array<OpcodeFacts, 256> FactsOfCbPage() {
  std::array<OpcodeFacts, 256> table{};
  for (int code = 0; code < 256; ++code) {
    OpcodeFacts& facts = table[static_cast<size_t>(code)];
    static_cast<InstructionFacts&>(facts) = CbFacts(code);
    facts.Length = 2;
    if (code < 0x40 && ShiftOperations[(code >> 3) & 7] == SwapNibbles) facts.Departs = Departure::Swap;
  }
  return table;
}

}  // namespace

constexpr std::array<OpcodeFacts, 256> OpcodeFactsTable = FactsOfMap(std::make_index_sequence<256>());
constexpr std::array<OpcodeFacts, 256> CbOpcodeFactsTable = FactsOfCbPage();
constexpr int32_t SpriteDmaRoutine = tandra::CallOrSpriteDma::SpriteDmaRoutine;

}  // namespace tandra::debug
