#include "core/cartridge.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <system_error>
#include <vector>

namespace tandra {

namespace {

LoadResult Failure(const std::string& path, const std::string& reason) {
  return {false, "Cannot load \"" + path + "\": " + reason + "."};
}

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

LoadResult LoadCartridge(Machine& m, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return Failure(path, "the file does not exist");
  if (fs::is_directory(status)) return Failure(path, "it is a folder, not a cartridge file");
  if (!fs::is_regular_file(status)) return Failure(path, "it is not an ordinary file");
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return Failure(path, "its size cannot be read (" + ec.message() + ")");
  if (size > MaxCartridgeBytes) {
    return Failure(path, "it is " + std::to_string(size) +
                             " bytes long, larger than the largest cartridge (8 MiB)");
  }

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Failure(path, std::string("it cannot be opened (") + std::strerror(errno) + ")");
  // Ask for one byte more than the size taken above, to notice a file that grew meanwhile.
  std::vector<unsigned char> bytes(static_cast<size_t>(size) + 1);
  std::uintmax_t length = std::fread(bytes.data(), 1, bytes.size(), file);
  bool readFailed = std::ferror(file) != 0;
  int readError = errno;
  std::fclose(file);
  if (readFailed) return Failure(path, std::string("reading it failed (") + std::strerror(readError) + ")");
  if (length > size) return Failure(path, "it changed while it was being read");
  // Checked on what was read, so that a file emptied after its size was taken is refused too.
  if (length == 0) return Failure(path, "the file is empty");

  // Banks 0..N with N the length in banks rounded half to even, so every byte has a bank and a
  // whole number of banks leaves one spare, zero bank on top. The entry after the last byte,
  // which an end-of-file read would fill, stays 0.
  int32_t lastBank = LastBankForLength(length);
  std::vector<MachineByte> banks(static_cast<size_t>(lastBank + 1) * BankStride, 0);
  for (std::uintmax_t n = 0; n < length; ++n) {
    banks[(n / BankSize) * BankStride + n % BankSize] = bytes[n];
  }
  PatchKnownTitle(banks);

  m.RomBanks = std::move(banks);
  m.RomBankCount = lastBank + 1;
  ResetCpu(m);
  m.RomBank = 1;
  return {true, {}};
}

}  // namespace tandra
