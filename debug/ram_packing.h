#pragma once
// Keyframes of the timeline keep Ram packed: the bytes XORed with a reference image (the Ram of
// the keyframe before, or zeros), so that what did not change becomes zero, and then the runs of
// zeros coded by their length. Between keyframes seconds apart a game changes a few KiB of its
// 32, so a packed keyframe takes a small part of a whole one.
//
// Format: a sequence of pairs, each a run of unchanged bytes then a run of literal (XORed) bytes,
// both lengths as base-128 numbers (low seven bits first), the literal bytes after them; the
// pairs cover the image exactly.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/machine.h"

namespace tandra::debug {

using RamImage = std::array<uint8_t, RamSize>;

// The machine's Ram as plain bytes.
void CopyRam(const Machine& m, RamImage& image);

// Packs image against reference into packed (replacing what it held).
void PackRam(const RamImage& image, const RamImage& reference, std::vector<uint8_t>& packed);
// Packs image against an image of zeros.
void PackRam(const RamImage& image, std::vector<uint8_t>& packed);

// XORs the packed changes into image: given the reference, it becomes the image packed. False,
// with image partly changed, for a packing that does not cover the image exactly.
[[nodiscard]] bool UnpackRamInto(std::span<const uint8_t> packed, RamImage& image);

}  // namespace tandra::debug
