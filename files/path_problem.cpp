/*
 * Words an errno value as a bare reason, without file name or full stop, for callers to build into
 * a message.
 */
#include "files/path_problem.h"

#include <cerrno>
#include <cstring>

namespace tandra::files {

std::string PathProblem(int error) {
  switch (error) {
    case ENOENT: return "the file does not exist";
    case ELOOP: return "its path goes round a loop of symbolic links";
    case ENAMETOOLONG: return "its path is longer than the system allows";
    case ENOTDIR: return "a part of its path that should be a folder is a file";
    // Looking at a file needs no right to read it, only to pass through its folders.
    case EACCES: return "a folder on its path may not be entered (Permission denied)";
    default: return std::string("it cannot be looked at (") + std::strerror(error) + ")";
  }
}

}  // namespace tandra::files
