#pragma once
// Labels read from a cartridge's .sym file: lines "BB:AAAA Label" (bank and address in hex), with
// ';' starting a comment, as the usual Game Boy assemblers and linkers write them.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tandra::debug {

// One label as a lookup gives it. Name points into the table it came from, and stays valid until
// that table changes or goes.
struct Symbol {
  int32_t Bank = 0;
  int32_t Address = 0;  // 0..0xFFFF
  std::string_view Name;
};

// Lookups are case-sensitive. Where one name or one place has several labels, the first line
// read wins. A label file may hold a million labels, so the table is kept compact: the names stay
// in the text they were read from, each label is sixteen bytes, and the lookups hold label
// numbers, in an open-addressed hash table, by address, or in order of bank and address. No file
// can make building them slow: the names' hash is keyed afresh for each run, and the banks are
// put in order by counting.
struct SymbolTable {
  struct Entry {
    uint32_t NameStart = 0;  // in Text
    uint32_t NameSize = 0;
    int32_t Bank = 0;
    int32_t Address = 0;
  };
  std::string Text;            // every text parsed into the table, one after the other
  std::vector<Entry> Entries;  // in the order of the file
  // Slots of label number + 1, 0 for an empty slot; the sizes are powers of two.
  std::vector<uint32_t> ByName;
  // Bank 0 at 0x0000-0x3FFF and any bank at 0x8000-0xFFFF by address (number + 1, 0 for none;
  // empty while there is no label).
  std::vector<uint32_t> ByAddress;
  // 0x4000-0x7FFF: the numbers of the first label of each place, in order of bank and then
  // address. Banks are any number a file gives, and an order takes the same time to build and
  // to search whatever they are.
  std::vector<uint32_t> ByBankedPlace;
  // The probes and comparisons the last building of the lookups took, counted so that a test
  // can hold it near the number of labels.
  uint64_t IndexSteps = 0;

  size_t Size() const { return Entries.size(); }
  // The label of number index, in the order of the file.
  Symbol operator[](size_t index) const;
};

// Whether the text can be a label of a file: at least one byte, and no blank (space, tab, CR,
// LF) or ';', which ends a line's label or starts its comment. Any other byte may be in it.
bool IsLabelName(std::string_view text);

// A label file is typed or written by a tool; anything larger is not one.
constexpr std::uintmax_t MaxSymbolFileBytes = 16u * 1024u * 1024u;

constexpr size_t MaxLabels = (1u << 22) - 2;

// Adds the labels of the text to the table. Lines that are not of the form (section headers such
// as "[labels]", notes of other tools) are passed over, so that files of every linker load. A
// table holds up to 4 GiB of text and MaxLabels labels (far more than a label file of
// MaxSymbolFileBytes can hold); what comes beyond adds nothing.
void ParseSymbols(std::string_view text, SymbolTable& table);

// The labels of the file at path; a failure's message names the file and the reason. Another
// thread may abandon the reading by setting cancel, which is looked at every few thousand lines:
// the failure is then "reading the labels was abandoned".
Result<SymbolTable> LoadSymbols(const std::string& path, const std::atomic<bool>* cancel = nullptr);

// The .sym file that belongs beside a cartridge: "game.gb" gives "game.sym".
std::string SymbolPathFor(const std::string& cartridgePath);

// The label of an address as the CPU sees it with romBank mapped at 0x4000-0x7FFF; empty when
// there is none, or when it belongs to a bank that is not mapped there now.
[[nodiscard]] std::string_view LabelAt(const SymbolTable& table, int32_t address, int32_t romBank);

[[nodiscard]] std::optional<Symbol> FindSymbol(const SymbolTable& table, std::string_view name);

}  // namespace tandra::debug
