#pragma once
// Writing a whole file so that it is either there complete or left as it was: the bytes go to a
// hidden temporary beside the target, which replaces the target by a rename only once it is
// written and on the disk. A symbolic link at the target is written through to the file it names.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tandra::files {

// On failure the message is the reason alone ("it is a folder", "Permission denied"), for the
// caller to put after the file's name; no temporary is left.
Result<void> ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

// Follows a symbolic link at the end of path to the file it names, existing or not, as opening
// it for writing would; links among the folders are left to the system. Returns 0, or the errno
// of a link that cannot be read or of a chain of links too long.
int FollowLinks(std::string& path);

// The mkstemp pattern of a temporary beside the target: the target's name, hidden and followed
// by six random characters, cut at a character's start where the folder's name limit needs it.
std::string TemporaryPattern(const std::filesystem::path& target);

// ReplaceFile for a text, with a failure said whole: "cannot write " + named, then the reason.
Result<void> ReplaceFileText(const std::string& path, std::string_view text, const std::string& named);

}  // namespace tandra::files
