#include "debug/symbols.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <random>

#include "files/text_file.h"

namespace tandra::debug {

namespace {

using Entry = SymbolTable::Entry;

// Lines read, and labels indexed, between two looks at whether the reading was abandoned.
constexpr uint32_t CancelCheckLines = 4096;

// Only the switchable area tells banks apart; elsewhere the CPU sees one thing at an address.
bool Banked(int32_t address) { return address >= 0x4000 && address < 0x8000; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool ParseHex(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

// One "BB:AAAA Label" line without its comment; false when it is not of that form. The name is
// left as a view into the line.
bool ParseLine(std::string_view line, int32_t& bank, int32_t& address, std::string_view& name) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  size_t space = 0;
  while (space < line.size() && !IsBlank(line[space])) ++space;
  const std::string_view place = line.substr(0, space);
  name = line.substr(space);
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  if (!IsLabelName(name)) return false;
  const size_t colon = place.find(':');
  if (colon == std::string_view::npos) return false;
  if (!ParseHex(place.substr(0, colon), bank) || bank < 0) return false;
  if (!ParseHex(place.substr(colon + 1), address)) return false;
  return address >= 0 && address <= 0xFFFF;
}

std::string_view NameOf(const SymbolTable& table, const Entry& entry) {
  return std::string_view(table.Text).substr(entry.NameStart, entry.NameSize);
}

// SipHash-1-3 of the name under a key drawn once a run: a file cannot be made to put many names
// in one slot without the key, as it can with a hash whose collisions hold for any seed.
struct NameKey {
  uint64_t K0 = 0, K1 = 0;
};

NameKey DrawNameKey() {
  NameKey key;
  try {
    std::random_device device;
    key.K0 = static_cast<uint64_t>(device()) << 32 | device();
    key.K1 = static_cast<uint64_t>(device()) << 32 | device();
  } catch (const std::exception&) {
    // No source of randomness: the time still differs from run to run.
    key.K0 = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    key.K1 = key.K0 * 0x9E3779B97F4A7C15u;
  }
  return key;
}

uint64_t NameHash(std::string_view name) {
  static const NameKey key = DrawNameKey();
  uint64_t v0 = key.K0 ^ 0x736f6d6570736575u, v1 = key.K1 ^ 0x646f72616e646f6du;
  uint64_t v2 = key.K0 ^ 0x6c7967656e657261u, v3 = key.K1 ^ 0x7465646279746573u;
  const auto round = [&] {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  };
  const auto take = [&](uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  };
  size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word |= uint64_t{static_cast<unsigned char>(name[at + i])} << (8 * i);
    take(word);
  }
  uint64_t last = static_cast<uint64_t>(name.size()) << 56;
  for (size_t i = 0; at + i < name.size(); ++i) last |= uint64_t{static_cast<unsigned char>(name[at + i])} << (8 * i);
  take(last);
  v2 ^= 0xFF;
  round();
  round();
  round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// Room for count labels at most three quarters full, so that a probe ends soon.
size_t SlotsFor(size_t count) {
  size_t slots = 16;
  while (slots / 4 * 3 < count) slots *= 2;
  return slots;
}

// A slot holds a label's number + 1 in its low bits, 0 for an empty slot, and ten bits of the
// hash above them, so that a probe passes over most other labels without reading them.
constexpr int NumberBits = 22;
constexpr uint32_t NumberMask = (1u << NumberBits) - 1;
uint32_t Fingerprint(uint64_t hash) { return static_cast<uint32_t>(hash >> 54) << NumberBits; }

// Probes slots from hash on for the first slot that is empty or holds a label matching; returns
// that slot.
template <class Matches>
uint32_t& Probe(std::vector<uint32_t>& slots, uint64_t hash, uint64_t& steps, Matches matches) {
  const size_t mask = slots.size() - 1;
  const uint32_t fingerprint = Fingerprint(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    ++steps;
    const uint32_t slot = slots[i];
    if (slot == 0 || ((slot & ~NumberMask) == fingerprint && matches((slot & NumberMask) - 1))) return slots[i];
  }
}

// The number of the label matching, from the slots; -1 when there is none.
template <class Matches>
int64_t Find(const std::vector<uint32_t>& slots, uint64_t hash, Matches matches) {
  if (slots.empty()) return -1;
  const size_t mask = slots.size() - 1;
  const uint32_t fingerprint = Fingerprint(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots[i];
    if (slot == 0) return -1;
    if ((slot & ~NumberMask) == fingerprint && matches((slot & NumberMask) - 1)) return (slot & NumberMask) - 1;
  }
}

bool SamePlace(const Entry& a, const Entry& b) { return a.Bank == b.Bank && a.Address == b.Address; }

// Puts the label numbers, given in the order of the file, in order of bank and then address, the
// order of the file kept within a place: a stable counting pass for each byte of the address and
// of the bank, lowest first, so that the work grows with the number of labels whatever the banks
// are. A byte that is the same in every label (as the bank's high ones mostly are) leaves the
// order as it is.
void SortByPlace(SymbolTable& table, std::vector<uint32_t>& numbers) {
  if (numbers.size() < 2) return;
  std::vector<uint32_t> sorted(numbers.size());
  const auto key = [&table](uint32_t number) {
    const Entry& entry = table.Entries[number];
    return static_cast<uint64_t>(static_cast<uint32_t>(entry.Bank)) << 16 | static_cast<uint32_t>(entry.Address);
  };
  for (int shift = 0; shift < 48; shift += 8) {
    uint32_t starts[257] = {};
    for (uint32_t number : numbers) ++starts[(key(number) >> shift & 0xFF) + 1];
    table.IndexSteps += numbers.size();
    if (starts[(key(numbers.front()) >> shift & 0xFF) + 1] == numbers.size()) continue;
    for (size_t i = 1; i < std::size(starts); ++i) starts[i] += starts[i - 1];
    for (uint32_t number : numbers) sorted[starts[key(number) >> shift & 0xFF]++] = number;
    numbers.swap(sorted);
    table.IndexSteps += numbers.size();
  }
}

// Both lookups built anew over every label, the first of each name and place kept. False, the
// lookups then of no use, when cancel was set meanwhile.
bool Index(SymbolTable& table, const std::atomic<bool>* cancel) {
  table.ByName.clear();
  table.ByAddress.clear();
  table.ByBankedPlace.clear();
  table.IndexSteps = 0;
  const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
  size_t banked = 0;
  for (const Entry& entry : table.Entries) banked += Banked(entry.Address);
  table.ByName.assign(SlotsFor(table.Entries.size()), 0);
  table.ByBankedPlace.reserve(banked);
  table.ByAddress.assign(table.Entries.empty() ? 0 : 0x10000, 0);
  for (uint32_t index = 0; index < table.Entries.size(); ++index) {
    if (index % CancelCheckLines == 0 && cancelled()) return false;
    const Entry& entry = table.Entries[index];
    const std::string_view name = NameOf(table, entry);
    const uint64_t nameHash = NameHash(name);
    uint32_t& named = Probe(table.ByName, nameHash, table.IndexSteps,
                            [&](uint32_t other) { return NameOf(table, table.Entries[other]) == name; });
    if (named == 0) named = Fingerprint(nameHash) | (index + 1);
    if (Banked(entry.Address)) {
      table.ByBankedPlace.push_back(index);
    } else if (entry.Address >= 0x8000 || entry.Bank == 0) {
      // Bank 0 is the only one the CPU sees at 0x0000-0x3FFF.
      uint32_t& placed = table.ByAddress[static_cast<size_t>(entry.Address)];
      if (placed == 0) placed = index + 1;
    }
  }
  if (cancelled()) return false;
  // The first label of a place leads the others there, which go.
  SortByPlace(table, table.ByBankedPlace);
  const auto samePlace = [&](uint32_t a, uint32_t b) { return SamePlace(table.Entries[a], table.Entries[b]); };
  table.ByBankedPlace.erase(std::unique(table.ByBankedPlace.begin(), table.ByBankedPlace.end(), samePlace),
                            table.ByBankedPlace.end());
  return true;
}

// Reads the labels of the table's text from offset start on. False when cancel was set
// meanwhile, the table then being of no use.
bool ParseFrom(SymbolTable& table, size_t start, const std::atomic<bool>* cancel) {
  const char* const base = table.Text.data();
  const char* at = base + start;
  const char* const end = base + table.Text.size();
  // Room for a label a line, and no more than the shortest label lines ("0:0 x\n") fill the text:
  // the list grows once, and a text of blank lines reserves little.
  size_t lines = 1;
  for (const char* c = at; (c = static_cast<const char*>(std::memchr(c, '\n', static_cast<size_t>(end - c))));) {
    ++lines;
    ++c;
  }
  const size_t before = table.Entries.size();
  table.Entries.reserve(before + std::min(lines, static_cast<size_t>(end - at) / 6 + 1));
  for (size_t read = 1; at < end; ++read) {
    if (cancel && read % CancelCheckLines == 0 && cancel->load(std::memory_order_relaxed)) return false;
    const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (!lineEnd) lineEnd = end;
    std::string_view line(at, static_cast<size_t>(lineEnd - at));
    at = lineEnd + 1;
    if (const size_t comment = line.find(';'); comment != std::string_view::npos) line = line.substr(0, comment);
    Entry entry;
    std::string_view name;
    if (!ParseLine(line, entry.Bank, entry.Address, name)) continue;
    if (table.Entries.size() >= MaxLabels) break;
    entry.NameStart = static_cast<uint32_t>(name.data() - base);
    entry.NameSize = static_cast<uint32_t>(name.size());
    table.Entries.push_back(entry);
  }
  if (table.Entries.capacity() - table.Entries.size() > (table.Entries.size() - before) / 4) {
    table.Entries.shrink_to_fit();
  }
  return Index(table, cancel);
}

bool Fits(const SymbolTable& table, size_t more) {
  return table.Text.size() + more <= std::numeric_limits<uint32_t>::max();
}

}  // namespace

Symbol SymbolTable::operator[](size_t index) const {
  const Entry& entry = Entries[index];
  return {entry.Bank, entry.Address, NameOf(*this, entry)};
}

bool IsLabelName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (IsBlank(c) || c == '\n' || c == ';') return false;
  }
  return true;
}

void ParseSymbols(std::string_view text, SymbolTable& table) {
  if (!Fits(table, text.size())) return;
  const size_t start = table.Text.size();
  table.Text.append(text);
  ParseFrom(table, start, nullptr);
}

Result<SymbolTable> LoadSymbols(const std::string& path, const std::atomic<bool>* cancel) {
  Result<std::string> text =
      files::ReadSmallTextFile(path, "the symbol file '" + path + "'", "a symbol file", MaxSymbolFileBytes);
  if (!text) return text.Failure();
  // The text read becomes the table's own, uncopied; the size limit keeps it within a table's.
  SymbolTable table;
  table.Text = std::move(text).Value();
  if (!ParseFrom(table, 0, cancel)) return Error{"reading the labels was abandoned"};
  return table;
}

std::string SymbolPathFor(const std::string& cartridgePath) {
  const size_t slash = cartridgePath.find_last_of('/');
  const size_t dot = cartridgePath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? cartridgePath.substr(0, dot) : cartridgePath) + ".sym";
}

std::string_view LabelAt(const SymbolTable& table, int32_t address, int32_t romBank) {
  address &= 0xFFFF;
  int64_t found = -1;
  if (!Banked(address)) {
    if (!table.ByAddress.empty()) found = static_cast<int64_t>(table.ByAddress[static_cast<size_t>(address)]) - 1;
  } else {
    const auto& places = table.ByBankedPlace;
    const auto at = std::partition_point(places.begin(), places.end(), [&](uint32_t index) {
      const Entry& entry = table.Entries[index];
      return entry.Bank != romBank ? entry.Bank < romBank : entry.Address < address;
    });
    if (at != places.end() && table.Entries[*at].Bank == romBank && table.Entries[*at].Address == address) found = *at;
  }
  return found < 0 ? std::string_view() : NameOf(table, table.Entries[static_cast<size_t>(found)]);
}

std::optional<Symbol> FindSymbol(const SymbolTable& table, std::string_view name) {
  const int64_t found = Find(table.ByName, NameHash(name),
                             [&](uint32_t index) { return NameOf(table, table.Entries[index]) == name; });
  if (found < 0) return std::nullopt;
  return table[static_cast<size_t>(found)];
}

}  // namespace tandra::debug
