#pragma once
// The files a run writes. Each is created before the run, as a temporary beside its target, and
// moved into place only when the whole run has succeeded, so that a failed run leaves none: not
// one that ends with an error, nor one ended by SIGTERM, SIGINT or SIGHUP. After SIGKILL nothing
// can remove them.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace tandra::headless {

// A file named on the command line, and what it is for messages ("the trace file").
struct NamedFile {
  std::string What;
  std::string Path;
};

// Makes SIGTERM, SIGINT and SIGHUP remove the temporaries of the outputs being written (and the
// outputs a commit has already moved into place), then end the program by that signal, with the
// status it gives anyway. A signal the program was started with ignored (nohup) stays ignored.
void RemoveOutputsOnSignals();

// Fails with a message naming two of the files that are one and the same, where at least one of
// the two is an output; files are compared by identity, not by how they are spelled.
Result<void> CheckNoSharedFile(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

// An output being written. A failed write only notes its reason, so that the trace writer on the
// per-instruction path costs one comparison; the run then ends with that reason.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Closes the file and removes the temporary unless it was moved into place.
  ~OutputFile();

  void Write(const void* data, size_t size) {
    if (std::fwrite(data, 1, size, file_) != size) NoteError(errno);
  }
  [[nodiscard]] bool Failed() const { return error_ != 0; }

 private:
  friend class OutputFiles;
  void NoteError(int error);

  NamedFile named_;
  std::FILE* file_ = nullptr;
  int error_ = 0;          // the first failure's errno
  std::string temporary_;  // empty when the target is written directly
  std::string target_;
  bool placed_ = false;
  int removal_ = -1;  // the slot that names the file a signal removes, while there is one
};

class OutputFiles {
 public:
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Creates the output, with a stdio buffer of bufferBytes when not 0; fails with a message
  // naming it when it cannot be written. The file belongs to this set.
  Result<OutputFile*> Create(const NamedFile& named, size_t bufferBytes = 0);

  [[nodiscard]] bool AnyFailed() const;

  // Flushes and closes every output, then moves each into place. On a failure the message names
  // the file and the reason, and none of the outputs is left.
  Result<void> Commit();

 private:
  std::vector<std::unique_ptr<OutputFile>> files_;
};

}  // namespace tandra::headless
