#pragma once
// Reading a file the program wrote or the user named, whole, as bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

namespace tandra::files {

// The bytes of the ordinary file at path, of at most maxBytes; a larger file is refused before
// it is read, as "it is N bytes long, larger than " + largest. A failure's message is the reason
// alone ("the file does not exist", "it is a folder, not <what>"), for the caller to put after
// the file's name.
Result<std::vector<uint8_t>> ReadBinaryFile(const std::string& path, std::uintmax_t maxBytes, const std::string& what,
                                            const std::string& largest);

}  // namespace tandra::files
