#include "files/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/path_problem.h"

namespace tandra::files {

namespace fs = std::filesystem;

namespace {

// What fopen would give a new file: everything the umask allows but execution.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

Result<void> ReplaceFileText(const std::string& path, std::string_view text, const std::string& named) {
  auto cannot = [&named](int error) { return Error{"cannot write " + named + " (" + std::strerror(error) + ")"}; };
  std::string target = path;
  mode_t mode = NewFileMode();
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return Error{"cannot write " + named + ": it is a folder"};
    if (!S_ISREG(status.st_mode)) return Error{"cannot write " + named + ": it is not an ordinary file"};
    // Replacing a file the user may not write would get round its permissions.
    if (::access(path.c_str(), W_OK) != 0) return cannot(errno);
    mode = status.st_mode & 07777;
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    if (!ec) target = resolved.string();
  } else if (errno != ENOENT) {
    return Error{"cannot write " + named + ": " + PathProblem(errno)};
  }

  // Beside the target, so that the rename stays within one file system; hidden.
  const fs::path place(target);
  std::string hidden(1, '.');
  hidden += place.filename().string();
  hidden += ".XXXXXX";
  std::string temporary = (place.parent_path() / hidden).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return cannot(errno);
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return cannot(error);
  }
  int error = 0;
  if (::fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && std::fwrite(text.data(), 1, text.size(), file) != text.size()) error = errno ? errno : EIO;
  if (std::fflush(file) != 0 && error == 0) error = errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return cannot(error);
  }
  return {};
}

}  // namespace tandra::files
