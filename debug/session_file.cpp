#include "debug/session_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "debug/address_text.h"
#include "files/path_problem.h"
#include "files/replace_file.h"
#include "files/text_file.h"

namespace tandra::debug {

namespace {

// A session file is typed or written by the program; anything larger is not one.
constexpr std::uintmax_t MaxSessionFileBytes = 1u << 20;

struct KindWord {
  std::string_view Word;
  StopKind Kind;
};
constexpr KindWord KindWords[] = {
    {"break", StopKind::Breakpoint},    {"read", StopKind::ReadWatch},     {"write", StopKind::WriteWatch},
    {"access", StopKind::AccessWatch},  {"change", StopKind::ChangeWatch},
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The next word of the line, and the line after it.
std::string_view NextWord(std::string_view& line) {
  while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
  size_t end = 0;
  while (end < line.size() && !Blank(line[end])) ++end;
  const std::string_view word = line.substr(0, end);
  line.remove_prefix(end);
  return word;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(text);
  quoted += '\'';
  return quoted;
}

// The stop of one line that begins with a kind word; the line is what follows that word.
Result<Stop> ReadStop(StopKind kind, std::string_view kindWord, std::string_view line, const SymbolTable& symbols) {
  StopSettings settings;
  settings.Kind = kind;
  const std::string_view state = NextWord(line);
  if (state != "on" && state != "off") {
    return Error{"expected on or off after " + Quoted(kindWord) + (state.empty() ? std::string() : ", not " + Quoted(state))};
  }
  settings.Enabled = state == "on";
  const std::string_view place = NextWord(line);
  if (place.empty()) return Error{"expected an address after " + Quoted(std::string(kindWord) + " " + std::string(state))};
  settings.Place = std::string(place);
  std::string_view word = NextWord(line);
  if (word == "hits") {
    const std::string_view count = NextWord(line);
    int32_t hits = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), hits);
    if (count.empty() || error != std::errc() || end != count.data() + count.size() || hits < 1) {
      return Error{"hits needs a whole number from 1 up" + (count.empty() ? std::string() : ", not " + Quoted(count))};
    }
    settings.HitTarget = hits;
    word = NextWord(line);
  }
  if (word == "if") {
    settings.ConditionText = std::string(line);
    if (settings.ConditionText.find_first_not_of(" \t") == std::string::npos) return Error{"expected a condition after 'if'"};
  } else if (!word.empty()) {
    return Error{"expected 'hits N' or 'if CONDITION' after the address, not " + Quoted(word)};
  }
  return MakeStop(settings, symbols);
}

// The file name without its folder, for the problems.
std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string SessionPathFor(const std::string& cartridgePath) {
  const size_t slash = cartridgePath.find_last_of('/');
  const size_t dot = cartridgePath.find_last_of('.');
  // A name that starts with its only dot (".hidden") has no extension.
  const bool hasExtension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  return (hasExtension ? cartridgePath.substr(0, dot) : cartridgePath) + ".tandra-debug";
}

Session ParseSession(std::string_view text, const SymbolTable& symbols) {
  Session session;
  int number = 0;
  while (!text.empty() || number == 0) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = line;
    const std::string_view first = NextWord(rest);
    if (first.empty() || first.front() == '#') continue;
    auto problem = [&](const std::string& message) {
      session.Problems.push_back("line " + std::to_string(number) + ": " + message);
    };
    if (first == "memory") {
      const std::string_view address = NextWord(rest);
      const std::string_view extra = NextWord(rest);
      if (address.empty()) {
        problem("expected an address after 'memory'");
      } else if (!extra.empty()) {
        problem("expected nothing after the address, not " + Quoted(extra));
      } else if (!ParseAddress(address, symbols)) {
        problem(LooksLikeLabel(address) ? "Address: there is no label " + Quoted(address)
                                        : "Address: " + Quoted(address) + " is not an address (0 to $FFFF) or label");
      } else {
        session.MemoryAddress = std::string(address);
      }
      continue;
    }
    const KindWord* kind = nullptr;
    for (const KindWord& known : KindWords) {
      if (known.Word == first) kind = &known;
    }
    if (!kind) {
      problem("unknown word " + Quoted(first) + " (break, read, write, access, change or memory)");
      continue;
    }
    Result<Stop> stop = ReadStop(kind->Kind, kind->Word, rest, symbols);
    if (!stop) {
      problem(stop.Failure().Message);
      continue;
    }
    session.Stops.push_back(std::move(stop).Value());
  }
  return session;
}

std::string FormatSession(const StopSet& stops, std::string_view memoryAddress) {
  std::string text = "# Tandra debugger session: KIND on|off PLACE [hits N] [if CONDITION], or memory ADDRESS\n";
  for (const Stop& stop : stops.List) {
    for (const KindWord& known : KindWords) {
      if (known.Kind == stop.Settings.Kind) text += known.Word;
    }
    text += stop.Settings.Enabled ? " on " : " off ";
    text += stop.Settings.Place;
    if (stop.Settings.HitTarget > 0) text += " hits " + std::to_string(stop.Settings.HitTarget);
    if (!stop.Settings.ConditionText.empty()) {
      std::string condition = stop.Settings.ConditionText;
      for (char& c : condition) {
        if (c == '\n' || c == '\r') c = ' ';
      }
      text += " if " + condition;
    }
    text += '\n';
  }
  if (!memoryAddress.empty()) text += "memory " + std::string(memoryAddress) + "\n";
  return text;
}

Result<Session> LoadSessionBeside(const std::string& cartridgePath, const SymbolTable& symbols) {
  return LoadSessionFile(SessionPathFor(cartridgePath), symbols);
}

Result<Session> LoadSessionFile(const std::string& path, const SymbolTable& symbols) {
  const std::string name = FileName(path);
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return Session{};  // a cartridge without a session
    return Error{"cannot read the session file '" + name + "': " + files::PathProblem(errno)};
  }
  Result<std::string> text = files::ReadSmallTextFile(path, "the session file '" + name + "'", "a session file", MaxSessionFileBytes);
  if (!text) return text.Failure();
  Session session = ParseSession(text.Value(), symbols);
  for (std::string& problem : session.Problems) problem = name + " " + problem;
  return session;
}

Result<void> SaveSessionBeside(const std::string& cartridgePath, const StopSet& stops, std::string_view memoryAddress) {
  return SaveSessionFile(SessionPathFor(cartridgePath), stops, memoryAddress);
}

Result<void> SaveSessionFile(const std::string& path, const StopSet& stops, std::string_view memoryAddress) {
  struct stat status;
  if (stops.List.empty() && memoryAddress.empty() && ::lstat(path.c_str(), &status) != 0) return {};
  return files::ReplaceFileText(path, FormatSession(stops, memoryAddress), "the session file '" + FileName(path) + "'");
}

}  // namespace tandra::debug
