#pragma once
// The one way the programs write a file they make whole (a state, a replay, a session file, a
// screenshot, the headless runner's outputs): the bytes go to a hidden temporary beside the
// target, which replaces the target by a rename only once it is written and on the disk, so that
// the target is either there complete or left as it was. A symbolic link at the target is
// written through to the file it names.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tandra::files {

// A file being written in place of another. Begin makes the temporary; the bytes go in through
// Write or Descriptor(); Finish puts them on the disk; Place renames the temporary over the
// target. Until it is placed, the temporary is removed when the object goes. The temporary is
// locked (flock) for as long as it is open, so that RemoveStaleTemporaries leaves it alone.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Checks the target (an existing one must be an ordinary file the user may write, whose
  // permissions the new file takes) and makes the temporary. On failure the message is the
  // reason alone ("it is a folder", "Permission denied"), for the caller to put after the file's
  // name, and no temporary is left.
  static Result<FileReplacement> Begin(const std::string& path);

  // The temporary's open descriptor, until Place.
  [[nodiscard]] int Descriptor() const { return fd_; }
  [[nodiscard]] const std::string& Temporary() const { return temporary_; }
  // The file that is replaced: the path with the links at its end followed.
  [[nodiscard]] const std::string& Target() const { return target_; }

  // Writes every byte, after those written before.
  Result<void> Write(std::span<const uint8_t> bytes);
  // Puts everything written on the disk.
  Result<void> Finish();
  // Renames the temporary over the target and closes it; the temporary's name is gone after
  // this, whether the rename succeeded or not (a failed one removes it).
  Result<void> Place();

 private:
  void Abandon();

  int fd_ = -1;
  std::string temporary_;  // empty once there is no temporary to remove
  std::string target_;
};

// Writes bytes as the whole file at path through a FileReplacement. On failure the message is
// the reason alone, as Begin's, and no temporary is left.
Result<void> ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

// ReplaceFile for a text, with a failure said whole (WriteFailure).
Result<void> ReplaceFileText(const std::string& path, std::string_view text, const std::string& named);

// "cannot write " + named, then the reason: one that describes the path ("it is a folder") as a
// clause, the system's own ("Permission denied") as a bracketed note.
std::string WriteFailure(const std::string& named, const std::string& reason);

// Follows a symbolic link at the end of path to the file it names, existing or not, as opening
// it for writing would; links among the folders are left to the system. Returns 0, or the errno
// of a link that cannot be read or of a chain of links too long.
int FollowLinks(std::string& path);

// The mkstemp pattern of a temporary beside the target: the target's name, hidden and followed
// by six random characters, cut at a character's start where the folder's name limit needs it.
std::string TemporaryPattern(const std::filesystem::path& target);

// How long a temporary stands unchanged before it is taken for one left by a program ended while
// it wrote: far longer than writing any of these files takes.
constexpr std::chrono::seconds StaleTemporaryAge{60};

// Removes from folder the temporaries that replacing its files of these names (as TemporaryPattern
// names them) left behind: ordinary files, not locked by a program still writing them, unchanged
// for StaleTemporaryAge. Anything else is left alone. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder, std::span<const std::string> names);

}  // namespace tandra::files
