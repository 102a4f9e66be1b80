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

// Parses the script text; on a malformed line returns a message naming it (name:line: reason).
std::optional<std::string> ParseInputScript(const std::string& text, const std::string& name,
                                            std::vector<InputChange>& changes);

}  // namespace tandra::headless
