#include "tools/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "files/replace_file.h"
#include "tools/escaped.h"

namespace tandra::headless {

namespace fs = std::filesystem;
using files::FollowLinks;

namespace {

// The temporaries a signal removes, where its handler can read them without allocating. A slot is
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
  bool CharacterDevice = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Name;

  bool operator==(const Identity& other) const {
    return Exists == other.Exists && Device == other.Device && Inode == other.Inode && Name == other.Name;
  }
};

Identity IdentityOf(std::string path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) return {true, S_ISCHR(status.st_mode), status.st_dev, status.st_ino, {}};
  // A dangling link names the file it would create.
  FollowLinks(path);
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  fs::path canonical = fs::weakly_canonical(full, ec);
  return {false, false, 0, 0, (ec ? full.lexically_normal() : canonical).string()};
}

std::string Describe(const NamedFile& file) { return file.What + " '" + EscapedName(file.Path) + "'"; }

Error CannotWrite(const NamedFile& file, const std::string& reason) {
  return {files::WriteFailure(Describe(file), reason)};
}

Error CannotWrite(const NamedFile& file, int error) { return CannotWrite(file, std::strerror(error)); }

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
    if (outputIds[i].CharacterDevice) continue;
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

void OutputFile::Drop() {
  replacement_.reset();
  // Given up only once the temporary is gone, so that a signal meanwhile still removes it.
  if (removal_ >= 0) Removals[removal_].InUse.store(false);
  removal_ = -1;
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  Drop();
}

Result<OutputFile*> OutputFiles::Create(const NamedFile& named, size_t bufferBytes) {
  auto created = std::make_unique<OutputFile>();
  OutputFile& file = *created;
  file.named_ = named;

  struct stat status;
  const bool exists = ::stat(named.Path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return CannotWrite(named, "it is a folder");
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or a pipe cannot be replaced by a rename, and what was sent to it cannot be taken
    // back: it is written directly, so that /dev/null or /dev/stdout serve as targets and the
    // errors of /dev/full are still seen.
    file.file_ = std::fopen(named.Path.c_str(), "wb");
    if (!file.file_) return CannotWrite(named, errno);
  } else {
    {
      // Made and recorded for removal at once, so that no signal comes between the two.
      SignalsHeld held;
      Result<files::FileReplacement> begun = files::FileReplacement::Begin(named.Path);
      if (!begun) return CannotWrite(named, begun.Failure().Message);
      // The slot that lets a signal remove the temporary holds its whole name.
      if (begun->Temporary().size() >= PATH_MAX) return CannotWrite(named, ENAMETOOLONG);
      file.removal_ = ClaimRemoval(begun->Temporary());
      if (file.removal_ < 0) {
        return CannotWrite(named, "it is more than the " + std::to_string(MostOutputs) + " outputs a run can write");
      }
      file.replacement_.emplace(std::move(begun).Value());
    }
    // The stream writes through a descriptor of its own, so that closing it leaves the
    // replacement's open until the output is on the disk and in place.
    const int fd = ::fcntl(file.replacement_->Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || !(file.file_ = ::fdopen(fd, "wb"))) {
      const Error failed = CannotWrite(named, errno);
      if (fd >= 0) ::close(fd);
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
    const int closed = std::fclose(file->file_);
    file->file_ = nullptr;
    if (closed != 0) file->NoteError(errno);
  }
  for (auto& file : files_) {
    if (file->Failed()) return CannotWrite(file->named_, file->error_);
  }
  // Every output is on the disk before the first is moved, so that no failure or signal can
  // come between two moves but the moves' own.
  for (auto& file : files_) {
    if (!file->replacement_) continue;
    if (Result<void> finished = file->replacement_->Finish(); !finished) {
      return CannotWrite(file->named_, finished.Failure().Message);
    }
  }
  // Once begun, the moves go on to the end: a signal now waits for them, and then finds no
  // temporary left to remove. A moved output has replaced the file that was there, so that
  // taking it away again would lose both; a refused move leaves the others as they were.
  SignalsHeld held;
  std::optional<Error> refused;
  for (auto& file : files_) {
    if (!file->replacement_) continue;
    if (!refused) {
      if (Result<void> placed = file->replacement_->Place(); !placed) {
        refused = CannotWrite(file->named_, placed.Failure().Message);
      }
    }
    file->Drop();
  }
  if (refused) return *refused;
  return {};
}

}  // namespace tandra::headless
