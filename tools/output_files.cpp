#include "tools/output_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/replace_file.h"
#include "tools/escaped.h"

namespace tandra::headless {

namespace fs = std::filesystem;
using files::FollowLinks;
using files::TemporaryPattern;

namespace {

// The files a signal removes, where its handler can read them without allocating. A slot is
// written only while the signals are held back, so the handler never sees half a name.
struct Removal {
  char Path[PATH_MAX];
  std::atomic<bool> InUse{false};
};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads InUse");

// The runner writes six outputs; the rest is room to spare.
constexpr int MostOutputs = 8;
Removal Removals[MostOutputs];

constexpr int RemovingSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void RemoveAndEnd(int signal) {
  for (Removal& removal : Removals) {
    if (removal.InUse.load()) ::unlink(removal.Path);
  }
  // The signal is held back while its handler runs: raised again with the default action, it
  // ends the program as soon as the handler returns.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Holds back the removing signals for as long as it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : RemovingSignals) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Puts path in a free slot, with the signals held; -1 when none is free.
int ClaimRemoval(const std::string& path) {
  for (int slot = 0; slot < MostOutputs; ++slot) {
    if (!Removals[slot].InUse.load()) {
      std::memcpy(Removals[slot].Path, path.c_str(), path.size() + 1);
      Removals[slot].InUse.store(true);
      return slot;
    }
  }
  return -1;
}

// Where a path leads: the device and inode of an existing file, or else the canonical name of
// the file it would create.
struct Identity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Name;

  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(std::string path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) return {true, status.st_dev, status.st_ino, {}};
  // A dangling link names the file it would create.
  FollowLinks(path);
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  fs::path canonical = fs::weakly_canonical(full, ec);
  return {false, 0, 0, (ec ? full.lexically_normal() : canonical).string()};
}

std::string Describe(const NamedFile& file) { return file.What + " '" + EscapedName(file.Path) + "'"; }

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

void RemoveOutputsOnSignals() {
  for (int signal : RemovingSignals) {
    struct sigaction action = {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action.sa_handler = RemoveAndEnd;
    action.sa_flags = 0;
    // One handler at a time: a second signal waits until the first has ended the program.
    sigemptyset(&action.sa_mask);
    for (int held : RemovingSignals) sigaddset(&action.sa_mask, held);
    ::sigaction(signal, &action, nullptr);
  }
}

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
  // Given up only once the file is gone, so that a signal meanwhile still removes it.
  if (removal_ >= 0) Removals[removal_].InUse.store(false);
}

Result<OutputFile*> OutputFiles::Create(const NamedFile& named, size_t bufferBytes) {
  auto created = std::make_unique<OutputFile>();
  OutputFile& file = *created;
  file.named_ = named;
  file.target_ = named.Path;

  struct stat status;
  const bool exists = ::stat(named.Path.c_str(), &status) == 0;
  // A symbolic link is written through, as opening it would, rather than replaced: the file it
  // names is the target, whether it exists yet or not.
  if (!exists) {
    if (int linkError = FollowLinks(file.target_)) {
      return CannotWrite(named, linkError);
    }
  }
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
    std::string temporary = TemporaryPattern(target);
    // The slot that lets a signal remove the temporary holds the target's name during a commit.
    if (temporary.size() >= PATH_MAX || file.target_.size() >= PATH_MAX) {
      return CannotWrite(named, ENAMETOOLONG);
    }
    int fd = -1;
    {
      // Created and recorded for removal at once, so that no signal comes between the two.
      SignalsHeld held;
      fd = ::mkstemp(temporary.data());
      if (fd >= 0) {
        file.temporary_ = temporary;
        file.removal_ = ClaimRemoval(temporary);
      }
    }
    if (fd < 0) {
      return CannotWrite(named, errno);
    }
    if (file.removal_ < 0) {
      ::close(fd);
      return Error{"cannot write " + Describe(named) + ": there are more than " + std::to_string(MostOutputs) + " outputs"};
    }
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
  {
    // A signal during the moves waits until they are done, and then removes the outputs already
    // moved as well as the temporaries: a run it ends leaves nothing.
    SignalsHeld held;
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
      std::memcpy(Removals[file->removal_].Path, file->target_.c_str(), file->target_.size() + 1);
    }
  }
  for (auto& file : files_) {
    if (file->removal_ >= 0) Removals[file->removal_].InUse.store(false);
    file->removal_ = -1;
  }
  return {};
}

}  // namespace tandra::headless
