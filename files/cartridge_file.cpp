/*
 * Turns a path into cartridge bytes, a loaded machine and a digest, each step stopping at the
 * first failure. The digest is taken from the same bytes the machine was loaded from, so the file
 * is read once.
 */
#include "files/cartridge_file.h"

#include "core/cartridge.h"
#include "files/binary_file.h"

namespace tandra::files {

namespace {

Error Refusal(const std::string& path, const std::string& reason) {
  return {"Cannot load \"" + path + "\": " + reason + "."};
}

}  // namespace

Result<std::vector<uint8_t>> ReadCartridgeFile(const std::string& path) {
  Result<std::vector<uint8_t>> bytes =
      ReadBinaryFile(path, MaxCartridgeBytes, "a cartridge file", "the largest cartridge (8 MiB)");
  if (!bytes) return Refusal(path, bytes.Failure().Message);
  // Checked on what was read, so that a file emptied after its size was taken is refused too.
  if (bytes->empty()) return Refusal(path, "the file is empty");
  return bytes;
}

Result<Sha1Digest> LoadCartridgeFileWithSha1(Machine& m, const std::string& path) {
  Result<std::vector<uint8_t>> image = ReadCartridgeFile(path);
  // Passed on unwrapped: ReadCartridgeFile has already named the file, and a second Refusal would
  // repeat the prefix.
  if (!image) return image.Failure();
  Result<void> loaded = LoadCartridge(m, image.Value());
  if (!loaded) return Refusal(path, loaded.Failure().Message);
  return Sha1Of(image.Value());
}

Result<void> LoadCartridgeFile(Machine& m, const std::string& path) {
  Result<Sha1Digest> loaded = LoadCartridgeFileWithSha1(m, path);
  if (!loaded) return loaded.Failure();
  return {};
}

}  // namespace tandra::files
