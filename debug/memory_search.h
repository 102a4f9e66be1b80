#pragma once
// Finding a sequence of bytes in the address space as the CPU sees it now (the mapped ROM bank
// included), for the memory view's search box.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"

namespace tandra::debug {

// A search is typed, so it is short.
constexpr size_t MaxSearchBytes = 64;

// Hex bytes, as "3E 01" or "3E01": blank-separated groups of hex digits, each group one digit or
// an even number of them, read two by two. Nothing for anything else, for no byte at all and for
// more than MaxSearchBytes.
std::optional<std::vector<uint8_t>> ParseSearchBytes(std::string_view text);

// "3E 01": the bytes as the status line names them.
std::string SearchBytesText(const std::vector<uint8_t>& bytes);

// The first address at or after from, going on from 0x0000 after 0xFFFF, where the bytes are
// (a match may run over the end of the space, as fetches do); nothing when they are nowhere.
std::optional<int32_t> FindBytes(const Machine& m, const std::vector<uint8_t>& bytes, int32_t from);

}  // namespace tandra::debug
