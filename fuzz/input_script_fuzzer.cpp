// Feeds arbitrary text to the headless runner's input script reader: a script read has frames
// that rise and keys within the joypad's bits; a failure is one line of printable text.

#include <cstdint>
#include <string>

#include "tools/input_script.h"

using namespace tandra;
using namespace tandra::headless;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Result<std::vector<InputChange>> script = ParseInputScript(text, "fuzz.txt");
  if (!script) {
    for (char c : script.Failure().Message) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) __builtin_trap();
    }
    return 0;
  }
  int64_t previous = -1;
  for (const InputChange& change : script.Value()) {
    if (change.Frame <= previous) __builtin_trap();
    if (change.Directions < 0 || change.Directions > 15 || change.Buttons < 0 || change.Buttons > 15) __builtin_trap();
    previous = change.Frame;
  }
  return 0;
}
