#include "files/cartridge_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/cartridge.h"
#include "files/path_problem.h"

namespace tandra::files {

namespace {

Error Refusal(const std::string& path, const std::string& reason) {
  return {"Cannot load \"" + path + "\": " + reason + "."};
}

}  // namespace

Result<std::vector<uint8_t>> ReadCartridgeFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  struct stat looked;
  if (::stat(path.c_str(), &looked) != 0) return Refusal(path, PathProblem(errno));
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return Refusal(path, PathProblem(ec ? ec.value() : ENOENT));
  if (fs::is_directory(status)) return Refusal(path, "it is a folder, not a cartridge file");
  if (!fs::is_regular_file(status)) return Refusal(path, "it is not an ordinary file");
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return Refusal(path, "its size cannot be read (" + ec.message() + ")");
  if (size > MaxCartridgeBytes) {
    return Refusal(path, "it is " + std::to_string(size) + " bytes long, larger than the largest cartridge (8 MiB)");
  }

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Refusal(path, std::string("it cannot be opened (") + std::strerror(errno) + ")");
  // Ask for one byte more than the size taken above, to notice a file that grew meanwhile.
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  bool readFailed = std::ferror(file) != 0;
  int readError = errno;
  std::fclose(file);
  if (readFailed) return Refusal(path, std::string("reading it failed (") + std::strerror(readError) + ")");
  if (bytes.size() > size) return Refusal(path, "it changed while it was being read");
  // Checked on what was read, so that a file emptied after its size was taken is refused too.
  if (bytes.empty()) return Refusal(path, "the file is empty");
  return bytes;
}

Result<void> LoadCartridgeFile(Machine& m, const std::string& path) {
  Result<std::vector<uint8_t>> image = ReadCartridgeFile(path);
  if (!image) return image.Failure();
  Result<void> loaded = LoadCartridge(m, image.Value());
  if (!loaded) return Refusal(path, loaded.Failure().Message);
  return {};
}

}  // namespace tandra::files
