#pragma once
// Scripted joypad input: lines "FRAME KEY KEY ..." hold exactly those keys from that frame on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandra::headless {

struct InputChange {
  int64_t Frame = 0;
  int32_t Directions = 0;
  int32_t Buttons = 0;
};

// A script is typed by hand; anything larger is not one, and reading it whole would only waste
// memory.
constexpr std::uintmax_t MaxInputScriptBytes = 16u * 1024u * 1024u;

// Parses the script text; on a malformed line returns a message naming it (name:line: reason),
// with the name and the line's bytes shown escaped.
std::optional<std::string> ParseInputScript(const std::string& text, const std::string& name,
                                            std::vector<InputChange>& changes);

// Reads and parses the script file at path, which must be an ordinary file of at most
// MaxInputScriptBytes; otherwise returns a message naming the file and the reason.
std::optional<std::string> LoadInputScript(const std::string& path, std::vector<InputChange>& changes);

}  // namespace tandra::headless
