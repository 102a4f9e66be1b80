#pragma once
// Writing a small text file whole, so that it is either the old file or the new one and never
// half of either: the text goes to a hidden temporary beside it, which then takes its name.

#include <string>
#include <string_view>

#include "core/result.h"

namespace tandra::files {

// Puts the text in place of the file at path (created when missing; a symbolic link to a file is
// written through, the file it names replaced). An existing file keeps its permissions. A failure
// leaves the file as it was and no temporary behind; its message names the file as `named` and
// the reason.
Result<void> ReplaceFileText(const std::string& path, std::string_view text, const std::string& named);

}  // namespace tandra::files
