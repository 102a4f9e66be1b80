#pragma once
// Scripted joypad input: lines "FRAME KEY KEY ..." hold exactly those keys from that frame on.

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

namespace tandra::headless {

struct InputChange {
  int64_t Frame = 0;
  int32_t Directions = 0;
  int32_t Buttons = 0;
};

// A script is typed by hand; anything larger is not one, and reading it whole would only waste
// memory.
constexpr std::uintmax_t MaxInputScriptBytes = 16u * 1024u * 1024u;

// The changes of the script text, in its order. A malformed line fails with a message naming it
// (name:line: reason), with the line's bytes shown escaped.
Result<std::vector<InputChange>> ParseInputScript(const std::string& text, const std::string& name);

// Reads and parses the script file at path, which must be an ordinary file of at most
// MaxInputScriptBytes; otherwise fails with a message naming the file and the reason.
Result<std::vector<InputChange>> LoadInputScript(const std::string& path);

}  // namespace tandra::headless
