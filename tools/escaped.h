#pragma once
// Showing bytes from the command line or a file inside a one-line message.

#include <cstddef>
#include <string>
#include <string_view>

namespace tandra::headless {

// Enough to recognise a word; a whole line of garbage would only bury the message.
constexpr size_t MostShownBytes = 40;

// Printable ASCII as it is; a backslash, control bytes and bytes above 0x7E as \\ and \xNN, so
// that a message stays one line and cannot drive the terminal. Once the shown text would pass
// MostShownBytes the rest is left out and "..." follows, so that a run of unprintable bytes is
// cut as short as a run of letters.
std::string Escaped(std::string_view bytes);

// A file name or a label, escaped alike but shown whole: it is what the user gave, and a
// shortened one could name another file.
std::string EscapedName(std::string_view name);

}  // namespace tandra::headless
