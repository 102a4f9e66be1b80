#include "files/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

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

// The six characters mkstemp puts in place of XXXXXX.
bool IsTemporaryLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// True when name is what mkstemp makes of pattern's file name.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  constexpr std::string_view Letters = "XXXXXX";
  const std::string_view stem = pattern.substr(0, pattern.size() - Letters.size());
  if (name.size() != pattern.size() || !name.starts_with(stem)) return false;
  for (char c : name.substr(stem.size())) {
    if (!IsTemporaryLetter(c)) return false;
  }
  return true;
}

// Removes folder/name when it is a temporary nobody writes any more: an ordinary file, unlocked,
// unchanged since before the limit.
bool RemoveIfStale(const std::string& folder, const std::string& name, std::time_t changedBefore) {
  const std::string path = folder + "/" + name;
  // Not following a link, and not waiting for a writer on a pipe of that name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened;
  struct stat named;
  // The lock is held until the file is gone, so that no writer can take it up meanwhile; the
  // name is looked up again in case it was renamed away and made anew since it was opened.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_mtime < changedBefore &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
      named.st_dev == opened.st_dev) {
    removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

}  // namespace

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::exchange(other.temporary_, {})),
      target_(std::move(other.target_)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    Abandon();
    fd_ = std::exchange(other.fd_, -1);
    temporary_ = std::exchange(other.temporary_, {});
    target_ = std::move(other.target_);
  }
  return *this;
}

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Abandon() {
  // Removed while still open and locked, so that no cleaner takes it for a stale one meanwhile.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temporary_.clear();
}

Result<FileReplacement> FileReplacement::Begin(const std::string& path) {
  FileReplacement made;
  made.target_ = path;
  if (const int linkError = FollowLinks(made.target_)) return Failed(linkError);
  mode_t mode = NewFileMode();
  struct stat status;
  if (::stat(made.target_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return Error{"it is a folder"};
    if (!S_ISREG(status.st_mode)) return Error{"it is not an ordinary file"};
    // Replacing a file the user may not write would get round its permissions.
    if (::access(made.target_.c_str(), W_OK) != 0) return Failed(errno);
    mode = status.st_mode & 07777;
  }
  if (!fs::path(made.target_).has_filename()) return Error{"it names a folder, not a file"};

  // Beside the target, so that the rename stays within one file system. A folder the user cannot
  // write therefore refuses even a writable file in it: replacing the file needs the folder.
  std::string temporary = TemporaryPattern(made.target_);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Failed(errno);
  made.fd_ = fd;
  made.temporary_ = std::move(temporary);
  // Nobody else can hold a lock on a file just made; where the file system keeps no locks, its
  // age alone keeps RemoveStaleTemporaries away from it.
  ::flock(fd, LOCK_EX | LOCK_NB);
  if (::fchmod(fd, mode) != 0) return Failed(errno);
  return made;
}

Result<void> FileReplacement::Write(std::span<const uint8_t> bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Failed(written < 0 ? errno : EIO);
    done += static_cast<size_t>(written);
  }
  return {};
}

Result<void> FileReplacement::Finish() {
  if (::fsync(fd_) != 0) return Failed(errno);
  return {};
}

Result<void> FileReplacement::Place() {
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    Abandon();
    return Failed(error);
  }
  temporary_.clear();
  // The bytes are on the disk since Finish: closing cannot lose them.
  ::close(fd_);
  fd_ = -1;
  return {};
}

Result<void> ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
  Result<FileReplacement> file = FileReplacement::Begin(path);
  if (!file) return file.Failure();
  if (Result<void> written = file->Write(bytes); !written) return written;
  if (Result<void> finished = file->Finish(); !finished) return finished;
  return file->Place();
}

std::string WriteFailure(const std::string& named, const std::string& reason) {
  if (reason.starts_with("it ")) return "cannot write " + named + ": " + reason;
  return "cannot write " + named + " (" + reason + ")";
}

Result<void> ReplaceFileText(const std::string& path, std::string_view text, const std::string& named) {
  const auto* first = reinterpret_cast<const uint8_t*>(text.data());
  const Result<void> replaced = ReplaceFile(path, std::span<const uint8_t>(first, text.size()));
  if (replaced) return replaced;
  return Error{WriteFailure(named, replaced.Failure().Message)};
}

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

int RemoveStaleTemporaries(const std::string& folder, std::span<const std::string> names) {
  std::vector<std::string> patterns;
  for (const std::string& name : names) {
    patterns.push_back(fs::path(TemporaryPattern(fs::path(folder) / name)).filename());
  }
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return 0;
  // Taken once: a file changed after the listing began is newer than the limit anyway.
  const std::time_t changedBefore = std::time(nullptr) - StaleTemporaryAge.count();
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    for (const std::string& pattern : patterns) {
      if (MatchesPattern(name, pattern)) {
        stale.emplace_back(name);
        break;
      }
    }
  }
  ::closedir(listing);
  int removed = 0;
  for (const std::string& name : stale) removed += RemoveIfStale(folder, name, changedBefore) ? 1 : 0;
  return removed;
}

}  // namespace tandra::files
