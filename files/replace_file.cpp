#include "files/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace tandra::files {

namespace fs = std::filesystem;

namespace {

Error Failed(int error) { return {std::strerror(error)}; }

// What a new file gets: everything the umask allows but execution.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes every byte to the open descriptor and puts them on the disk; 0 or the errno.
int WriteAll(int fd, std::span<const uint8_t> bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    done += static_cast<size_t>(written);
  }
  return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

int FollowLinks(std::string& path) {
  for (int links = 0; links < 40; ++links) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return 0;
    std::error_code ec;
    fs::path target = fs::read_symlink(path, ec);
    if (ec) return ec.value();
    if (target.is_relative()) target = fs::path(path).parent_path() / target;
    path = target.string();
  }
  return ELOOP;
}

std::string TemporaryPattern(const fs::path& target) {
  const fs::path folder = target.parent_path();
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  const size_t room = (limit > 0 ? static_cast<size_t>(limit) : NAME_MAX) - std::strlen("..XXXXXX");
  std::string name = target.filename().string();
  if (name.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return (folder / ("." + name + ".XXXXXX")).string();
}

Result<void> ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::string target = path;
  if (const int linkError = FollowLinks(target)) return Failed(linkError);
  mode_t mode = NewFileMode();
  struct stat status;
  if (::stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return Error{"it is a folder"};
    if (!S_ISREG(status.st_mode)) return Error{"it is not an ordinary file"};
    // Replacing a file the user may not write would get round its permissions.
    if (::access(target.c_str(), W_OK) != 0) return Failed(errno);
    mode = status.st_mode & 07777;
  }
  if (!fs::path(target).has_filename()) return Error{"it names a folder, not a file"};

  std::string temporary = TemporaryPattern(target);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return Failed(errno);
  int error = ::fchmod(fd, mode) == 0 ? WriteAll(fd, bytes) : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return Failed(error);
  }
  return {};
}

Result<void> ReplaceFileText(const std::string& path, std::string_view text, const std::string& named) {
  const auto* first = reinterpret_cast<const uint8_t*>(text.data());
  const Result<void> replaced = ReplaceFile(path, std::span<const uint8_t>(first, text.size()));
  if (replaced) return replaced;
  // The reasons that describe the path read as a clause; the system's own as a bracketed note.
  const std::string& reason = replaced.Failure().Message;
  if (reason.starts_with("it ")) return Error{"cannot write " + named + ": " + reason};
  return Error{"cannot write " + named + " (" + reason + ")"};
}

}  // namespace tandra::files
