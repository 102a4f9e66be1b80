#pragma once
// Why a path names no file that can be used, in words for the user, from the error the system
// gave when looking the path up.

#include <string>

namespace tandra::files {

// "the file does not exist", "its path goes round a loop of symbolic links", ... for errno
// values of stat() and open(); others in the system's own words.
std::string PathProblem(int error);

}  // namespace tandra::files
