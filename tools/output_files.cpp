#include "tools/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tandra::headless {

namespace fs = std::filesystem;

namespace {

// Where a path leads: the device and inode of an existing file, or else the canonical name of
// the file it would create.
struct Identity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Name;

  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) return {true, status.st_dev, status.st_ino, {}};
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  fs::path canonical = fs::weakly_canonical(full, ec);
  return {false, 0, 0, (ec ? full.lexically_normal() : canonical).string()};
}

std::string Describe(const NamedFile& file) { return file.What + " '" + file.Path + "'"; }

Error CannotWrite(const NamedFile& file, int error) {
  return {"cannot write " + Describe(file) + " (" + std::strerror(error) + ")"};
}

// What fopen would give a new file: everything the umask allows but execution.
mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

Result<void> CheckNoSharedFile(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
  std::vector<Identity> outputIds;
  for (const NamedFile& output : outputs) outputIds.push_back(IdentityOf(output.Path));
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (const NamedFile& input : inputs) {
      if (IdentityOf(input.Path) == outputIds[i]) {
        return Error{Describe(outputs[i]) + " is " + Describe(input)};
      }
    }
    for (size_t j = 0; j < i; ++j) {
      if (outputIds[j] == outputIds[i]) {
        return Error{Describe(outputs[j]) + " and " + Describe(outputs[i]) + " are the same file"};
      }
    }
  }
  return {};
}

void OutputFile::NoteError(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  if (!temporary_.empty() && !placed_) ::unlink(temporary_.c_str());
}

Result<OutputFile*> OutputFiles::Create(const NamedFile& named, size_t bufferBytes) {
  auto created = std::make_unique<OutputFile>();
  OutputFile& file = *created;
  file.named_ = named;
  file.target_ = named.Path;

  struct stat status;
  const bool exists = ::stat(named.Path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    return Error{"cannot write " + Describe(named) + ": it is a folder"};
  }
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or a pipe cannot be replaced by a rename, and what was sent to it cannot be taken
    // back: it is written directly, so that /dev/null or /dev/stdout serve as targets and the
    // errors of /dev/full are still seen.
    file.file_ = std::fopen(named.Path.c_str(), "wb");
    if (!file.file_) {
      return CannotWrite(named, errno);
    }
  } else {
    mode_t mode = NewFileMode();
    if (exists) {
      // Replacing a file the user may not write would get round its permissions.
      if (::access(named.Path.c_str(), W_OK) != 0) return CannotWrite(named, errno);
      mode = status.st_mode & 07777;
      // A symbolic link is written through, as opening it would, rather than replaced.
      std::error_code ec;
      fs::path resolved = fs::canonical(named.Path, ec);
      if (!ec) file.target_ = resolved.string();
    }
    fs::path target(file.target_);
    if (!target.has_filename()) {
      return Error{"cannot write " + Describe(named) + ": it names a folder, not a file"};
    }
    // Beside the target, so that the rename stays within one file system; hidden, since it is
    // only there while the run lasts. A folder the user cannot write therefore refuses even a
    // writable file in it: replacing the file needs the folder.
    fs::path temporaryName = ".";
    temporaryName += target.filename();
    temporaryName += ".XXXXXX";
    std::string temporary = (target.parent_path() / temporaryName).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
      return CannotWrite(named, errno);
    }
    file.temporary_ = temporary;
    if (::fchmod(fd, mode) != 0 || !(file.file_ = ::fdopen(fd, "wb"))) {
      const Error failed = CannotWrite(named, errno);
      ::close(fd);
      return failed;
    }
  }
  if (bufferBytes != 0) std::setvbuf(file.file_, nullptr, _IOFBF, bufferBytes);
  return files_.emplace_back(std::move(created)).get();
}

bool OutputFiles::AnyFailed() const {
  for (const auto& file : files_) {
    if (file->Failed()) return true;
  }
  return false;
}

Result<void> OutputFiles::Commit() {
  for (auto& file : files_) {
    if (std::fflush(file->file_) != 0) file->NoteError(errno);
    if (std::ferror(file->file_)) file->NoteError(EIO);
    int closed = std::fclose(file->file_);
    file->file_ = nullptr;
    if (closed != 0) file->NoteError(errno);
  }
  for (auto& file : files_) {
    if (file->Failed()) return CannotWrite(file->named_, file->error_);
  }
  for (auto& file : files_) {
    if (file->temporary_.empty()) continue;
    if (std::rename(file->temporary_.c_str(), file->target_.c_str()) != 0) {
      const Error failed = CannotWrite(file->named_, errno);
      // The outputs already moved are taken away again: they belong to a run that failed.
      for (auto& placed : files_) {
        if (placed->placed_) ::unlink(placed->target_.c_str());
      }
      return failed;
    }
    file->placed_ = true;
  }
  return {};
}

}  // namespace tandra::headless
