#pragma once
// Reading a small text file whole: the headless runner's input script, a cartridge's labels.

#include <cstdint>
#include <string>

#include "core/result.h"

namespace tandra::files {

// The text of the ordinary file at path, of at most maxBytes. A failure's message names the file
// as `named` ("the input file 'in.txt'") and the reason; a file too large is "larger than `kind`
// may be" ("an input script").
Result<std::string> ReadSmallTextFile(const std::string& path, const std::string& named, const char* kind,
                                      std::uintmax_t maxBytes);

}  // namespace tandra::files
