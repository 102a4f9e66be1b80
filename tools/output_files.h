#pragma once
// The files a run writes. Each is created before the run, as a temporary beside its target
// (files/replace_file.h), and moved into place only when the whole run has succeeded and every
// output is on the disk, so that a failed run leaves none: not one that ends with an error, nor
// one ended by SIGTERM, SIGINT or SIGHUP before the moves. Once the moves begin they are done
// whole, so that an output is never missing: it is there as the run made it or as it was before.
// After SIGKILL nothing can remove the temporaries.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "files/replace_file.h"

namespace tandra::headless {

// A file named on the command line, and what it is for messages ("the trace file").
struct NamedFile {
  std::string What;
  std::string Path;
};

// Makes SIGTERM, SIGINT and SIGHUP remove the temporaries of the outputs being written, then end
// the program by that signal, with the status it gives anyway. During a commit's moves they wait
// until the moves are done, so that they end the program with its outputs in place. A signal the
// program was started with ignored (nohup) stays ignored.
void RemoveOutputsOnSignals();

// Fails with a message naming two of the files that are one and the same, where at least one of
// the two is an output; files are compared by identity, not by how they are spelled. A character
// device (/dev/null, a terminal) may take any number of outputs, as it takes their bytes in turn.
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
  // Removes the temporary, if there still is one, and then gives up its slot for removal.
  void Drop();

  NamedFile named_;
  std::FILE* file_ = nullptr;
  int error_ = 0;  // the first failed write's errno
  // None when the target, a device or a pipe, is written directly.
  std::optional<files::FileReplacement> replacement_;
  int removal_ = -1;  // the slot that names the temporary a signal removes, while there is one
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

  // Flushes every output and puts it on the disk, then moves each into place. On a failure the
  // message names the file and the reason. A failure before the moves leaves none of the
  // outputs; one during them (a rename refused) leaves those already moved, and the others as
  // they were.
  Result<void> Commit();

 private:
  std::vector<std::unique_ptr<OutputFile>> files_;
};

}  // namespace tandra::headless
