#pragma once
// Reading a small text file whole: the headless runner's input script, a cartridge's labels.

#include <cstdint>
#include <optional>
#include <string>

namespace tandra {

// Reads the ordinary file at path, of at most maxBytes, into text. On failure returns a message
// that names the file as `named` ("the input file 'in.txt'") and the reason; a file too large
// is "larger than `kind` may be" ("an input script").
std::optional<std::string> ReadSmallTextFile(const std::string& path, const std::string& named, const char* kind,
                                             std::uintmax_t maxBytes, std::string& text);

}  // namespace tandra
