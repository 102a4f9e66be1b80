#include "tools/input_script.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/machine.h"
#include "tools/escaped.h"

namespace tandra::headless {

namespace {

struct KeyName {
  const char* Name;
  bool Direction;
  int32_t Bit;
};

constexpr KeyName Keys[] = {
    {"right", true, JoyRight}, {"left", true, JoyLeft},     {"up", true, JoyUp},
    {"down", true, JoyDown},   {"a", false, JoyA},          {"b", false, JoyB},
    {"select", false, JoySelect}, {"start", false, JoyStart},
};

}  // namespace

std::optional<std::string> ParseInputScript(const std::string& text, const std::string& name,
                                            std::vector<InputChange>& changes) {
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string frameText;
    if (!(words >> frameText) || frameText[0] == '#') continue;
    auto where = [&] { return name + ":" + std::to_string(lineNumber) + ": "; };

    InputChange change;
    auto [end, error] =
        std::from_chars(frameText.data(), frameText.data() + frameText.size(), change.Frame);
    if (error != std::errc() || end != frameText.data() + frameText.size() || change.Frame < 0) {
      return where() + "'" + Escaped(frameText) + "' is not a frame number";
    }
    if (!changes.empty() && change.Frame <= changes.back().Frame) {
      return where() + "frame " + frameText + " does not come after the previous line's frame";
    }

    std::string key;
    int keyCount = 0;
    bool none = false;
    while (words >> key) {
      ++keyCount;
      if (key == "-") {
        none = true;
        continue;
      }
      const KeyName* found = nullptr;
      for (const KeyName& k : Keys) {
        if (key == k.Name) found = &k;
      }
      if (!found) return where() + "unknown key '" + Escaped(key) + "'";
      (found->Direction ? change.Directions : change.Buttons) |= found->Bit;
    }
    if (keyCount == 0) return where() + "no keys given (use '-' for none held)";
    if (none && keyCount > 1) return where() + "'-' must stand alone";
    changes.push_back(change);
  }
  return std::nullopt;
}

std::optional<std::string> LoadInputScript(const std::string& path, std::vector<InputChange>& changes) {
  const std::string named = "the input file '" + path + "'";
  auto failed = [&](int error) { return "cannot read " + named + " (" + std::strerror(error) + ")"; };
  // Looked at before opening, since opening a named pipe would wait for a writer.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return failed(errno);
  if (S_ISDIR(status.st_mode)) return named + " is a folder";
  if (!S_ISREG(status.st_mode)) return named + " is not an ordinary file";
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  if (size > MaxInputScriptBytes) return named + " is larger than an input script may be (16 MiB)";

  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return failed(errno);
  // One byte more than the size taken above, to notice a file that grew meanwhile.
  std::string text(static_cast<size_t>(size) + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  const bool readFailed = std::ferror(file) != 0;
  const int readError = errno;
  std::fclose(file);
  if (readFailed) return failed(readError);
  if (text.size() > size) return named + " changed while it was being read";
  return ParseInputScript(text, path, changes);
}

}  // namespace tandra::headless
