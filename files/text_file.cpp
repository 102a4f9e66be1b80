#include "files/text_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tandra::files {

Result<std::string> ReadSmallTextFile(const std::string& path, const std::string& named, const char* kind,
                                      std::uintmax_t maxBytes) {
  auto failed = [&](int error) { return Error{"cannot read " + named + " (" + std::strerror(error) + ")"}; };
  // Looked at before opening, since opening a named pipe would wait for a writer.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return failed(errno);
  if (S_ISDIR(status.st_mode)) return Error{named + " is a folder"};
  if (!S_ISREG(status.st_mode)) return Error{named + " is not an ordinary file"};
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  if (size > maxBytes) {
    return Error{named + " is larger than " + kind + " may be (" + std::to_string(maxBytes >> 20) + " MiB)"};
  }

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return failed(errno);
  // One byte more than the size taken above, to notice a file that grew meanwhile.
  std::string text(static_cast<size_t>(size) + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  const bool readFailed = std::ferror(file) != 0;
  const int readError = errno;
  std::fclose(file);
  if (readFailed) return failed(readError);
  if (text.size() > size) return Error{named + " changed while it was being read"};
  return text;
}

}  // namespace tandra::files
