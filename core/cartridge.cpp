#include "core/cartridge.h"

#include <string>
#include <vector>

namespace tandra {

namespace {

// The one title this machine recognises gets two bytes patched in memory so that it runs.
void PatchKnownTitle(std::vector<MachineByte>& banks) {
  static constexpr char Title[] = "TETRIS";
  for (int i = 0; i < 6; ++i) {
    if (banks[0x0134 + i] != static_cast<unsigned char>(Title[i])) return;
  }
  banks[0x02F0] = 0x76;  // HALT
  banks[0x0A98] = 0xC9;  // RET
}

}  // namespace

int32_t LastBankForLength(std::uintmax_t length) {
  std::uintmax_t whole = length / BankSize;
  std::uintmax_t rest = length % BankSize;
  if (2 * rest > static_cast<std::uintmax_t>(BankSize)) return static_cast<int32_t>(whole + 1);
  if (2 * rest == static_cast<std::uintmax_t>(BankSize) && whole % 2 == 1) {
    return static_cast<int32_t>(whole + 1);
  }
  return static_cast<int32_t>(whole);
}

Result<void> LoadCartridge(Machine& m, std::span<const uint8_t> image) {
  const std::uintmax_t length = image.size();
  if (length == 0) return Error{"the image is empty"};
  if (length > MaxCartridgeBytes) {
    return Error{"the image is " + std::to_string(length) + " bytes long, larger than the largest cartridge (8 MiB)"};
  }

  // Banks 0..N with N the length in banks rounded half to even, so every byte has a bank and a
  // whole number of banks leaves one spare, zero bank on top. The entry after the last byte,
  // which an end-of-file read would fill, stays 0.
  int32_t lastBank = LastBankForLength(length);
  std::vector<MachineByte> banks(static_cast<size_t>(lastBank + 1) * BankStride, 0);
  for (std::uintmax_t n = 0; n < length; ++n) {
    banks[(n / BankSize) * BankStride + n % BankSize] = image[n];
  }
  PatchKnownTitle(banks);

  m.RomBanks = std::move(banks);
  m.RomBankCount = lastBank + 1;
  ResetCpu(m);
  m.RomBank = 1;
  return {};
}

}  // namespace tandra
