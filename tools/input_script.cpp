/*
 * Turns a joypad script into a list of InputChange entries, one for each line that is neither
 * blank nor a # comment. LoadInputScript reads the file and hands its text to ParseInputScript,
 * which stops at the first bad line and then returns only the error, not a partial list.
 */
#include "tools/input_script.h"

#include <charconv>
#include <sstream>

#include "core/machine.h"
#include "files/text_file.h"
#include "tools/escaped.h"

namespace tandra::headless {

namespace {

struct KeyName {
  const char* Name;
  // Picks which of the two masks in InputChange takes Bit.
  bool Direction;
  int32_t Bit;
};

constexpr KeyName Keys[] = {
    {"right", true, JoyRight}, {"left", true, JoyLeft},     {"up", true, JoyUp},
    {"down", true, JoyDown},   {"a", false, JoyA},          {"b", false, JoyB},
    {"select", false, JoySelect}, {"start", false, JoyStart},
};

}  // namespace

Result<std::vector<InputChange>> ParseInputScript(const std::string& text, const std::string& name) {
  std::vector<InputChange> changes;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string frameText;
    if (!(words >> frameText) || frameText[0] == '#') continue;
    auto where = [&] { return EscapedName(name) + ":" + std::to_string(lineNumber) + ": "; };

    // Starts with no keys held, so nothing carries over: after "10 a", the line "20 b" releases a
    // at frame 20.
    InputChange change;
    auto [end, error] =
        std::from_chars(frameText.data(), frameText.data() + frameText.size(), change.Frame);
    if (error != std::errc() || end != frameText.data() + frameText.size() || change.Frame < 0) {
      return Error{where() + "'" + Escaped(frameText) + "' is not a frame number"};
    }
    // Frames must rise strictly, so a repeated frame number is refused too and the list comes out
    // sorted.
    if (!changes.empty() && change.Frame <= changes.back().Frame) {
      return Error{where() + "frame " + frameText + " does not come after the previous line's frame"};
    }

    std::string key;
    int keyCount = 0;
    bool none = false;
    while (words >> key) {
      ++keyCount;
      // A lone "-" leaves both masks at zero; keyCount lets the check after the loop refuse "- a".
      if (key == "-") {
        none = true;
        continue;
      }
      const KeyName* found = nullptr;
      for (const KeyName& k : Keys) {
        if (key == k.Name) found = &k;
      }
      if (!found) return Error{where() + "unknown key '" + Escaped(key) + "'"};
      (found->Direction ? change.Directions : change.Buttons) |= found->Bit;
    }
    if (keyCount == 0) return Error{where() + "no keys given (use '-' for none held)"};
    if (none && keyCount > 1) return Error{where() + "'-' must stand alone"};
    changes.push_back(change);
  }
  return changes;
}

Result<std::vector<InputChange>> LoadInputScript(const std::string& path) {
  const Result<std::string> text =
      files::ReadSmallTextFile(path, "the input file '" + EscapedName(path) + "'", "an input script", MaxInputScriptBytes);
  if (!text) return text.Failure();
  return ParseInputScript(text.Value(), path);
}

}  // namespace tandra::headless
