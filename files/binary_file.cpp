#include "files/binary_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "files/path_problem.h"

namespace tandra::files {

Result<std::vector<uint8_t>> ReadBinaryFile(const std::string& path, std::uintmax_t maxBytes, const std::string& what,
                                            const std::string& largest) {
  namespace fs = std::filesystem;
  std::error_code ec;
  struct stat looked;
  if (::stat(path.c_str(), &looked) != 0) return Error{PathProblem(errno)};
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return Error{PathProblem(ec ? ec.value() : ENOENT)};
  if (fs::is_directory(status)) return Error{"it is a folder, not " + what};
  // Looked at before opening, since opening a named pipe would wait for a writer.
  if (!fs::is_regular_file(status)) return Error{"it is not an ordinary file"};
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return Error{"its size cannot be read (" + ec.message() + ")"};
  if (size > maxBytes) return Error{"it is " + std::to_string(size) + " bytes long, larger than " + largest};

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Error{std::string("it cannot be opened (") + std::strerror(errno) + ")"};
  // Ask for one byte more than the size taken above, to notice a file that grew meanwhile.
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  bool readFailed = std::ferror(file) != 0;
  int readError = errno;
  std::fclose(file);
  if (readFailed) return Error{std::string("reading it failed (") + std::strerror(readError) + ")"};
  if (bytes.size() > size) return Error{"it changed while it was being read"};
  return bytes;
}

}  // namespace tandra::files
