#include "debug/session_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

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

constexpr std::string_view Header =
    "# Tandra debugger session: KIND on|off PLACE [hits N] [if CONDITION], or memory ADDRESS";

const KindWord* FindKind(std::string_view word) {
  for (const KindWord& known : KindWords) {
    if (known.Word == word) return &known;
  }
  return nullptr;
}

const KindWord* FindKind(StopKind kind) {
  for (const KindWord& known : KindWords) {
    if (known.Kind == kind) return &known;
  }
  return &KindWords[0];
}

// A text's lines without their '\n' (a '\r' before it stays part of the line).
struct Lines {
  std::vector<std::string_view> Each;
  bool LastEnded = true;  // the last line ends with '\n', or there is none
};

Lines SplitLines(std::string_view text) {
  Lines lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.Each.push_back(text);
      lines.LastEnded = false;
      break;
    }
    lines.Each.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A text given in a box, which may hold line ends, as part of one line.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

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
  const Lines lines = SplitLines(text);
  std::unordered_map<std::string_view, size_t> seen;  // lines of each text so far
  // An empty text is one empty line, so that the loop runs once.
  const size_t count = std::max<size_t>(lines.Each.size(), 1);
  for (size_t index = 0; index < count; ++index) {
    const std::string_view raw = lines.Each.empty() ? std::string_view() : lines.Each[index];
    const size_t sameBefore = seen[raw]++;
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = line;
    const std::string_view first = NextWord(rest);
    if (first.empty() || first.front() == '#') continue;
    auto problem = [&](const std::string& message) {
      session.Problems.push_back("line " + std::to_string(index + 1) + ": " + message);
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
        session.MemoryLine = SessionLine{std::string(raw), sameBefore, {}, 0};
      }
      continue;
    }
    const KindWord* kind = FindKind(first);
    if (!kind) {
      problem("unknown word " + Quoted(first) + " (break, read, write, access, change or memory)");
      continue;
    }
    Result<Stop> stop = ReadStop(kind->Kind, kind->Word, rest, symbols);
    if (!stop) {
      problem(stop.Failure().Message);
      continue;
    }
    session.StopLines.push_back({std::string(raw), sameBefore, FormatStopLine(stop.Value()), 0});
    session.Stops.push_back(std::move(stop).Value());
  }
  return session;
}

void AddSessionStops(StopSet& stops, Session& session) {
  stops.List.reserve(stops.List.size() + session.Stops.size());
  for (size_t i = 0; i < session.Stops.size() && i < session.StopLines.size(); ++i) {
    session.StopLines[i].Id = AddStop(stops, std::move(session.Stops[i]));
  }
  session.Stops.clear();
}

std::string FormatStopLine(const Stop& stop) {
  std::string text(FindKind(stop.Settings.Kind)->Word);
  text += stop.Settings.Enabled ? " on " : " off ";
  text += stop.Settings.Place;
  if (stop.Settings.HitTarget > 0) text += " hits " + std::to_string(stop.Settings.HitTarget);
  if (!stop.Settings.ConditionText.empty()) text += " if " + OneLine(stop.Settings.ConditionText);
  return text;
}

std::string FormatSession(const StopSet& stops, std::string_view memoryAddress) {
  return MergeSession({}, Session{}, stops, memoryAddress).Text;
}

MergedSession MergeSession(std::string_view fileText, const Session& session, const StopSet& stops,
                           std::string_view memoryAddress) {
  const Lines base = SplitLines(fileText);
  // Lines written anew end as the file's first line does.
  const std::string_view end = !base.Each.empty() && base.Each.front().ends_with('\r') ? "\r" : "";
  struct Line {
    std::string Text;
    uint32_t Id = 0;      // the stop it holds
    bool Memory = false;  // it holds the memory address
    bool Gone = false;
    bool Unended = false;  // the file's last line, without a line end
  };
  std::vector<Line> lines;
  lines.reserve(base.Each.size());
  std::unordered_map<std::string_view, std::vector<size_t>> where;  // each text's lines, in order
  for (size_t i = 0; i < base.Each.size(); ++i) {
    lines.push_back({std::string(base.Each[i])});
    where[base.Each[i]].push_back(i);
  }
  auto locate = [&](const SessionLine& line) -> std::optional<size_t> {
    const auto found = where.find(line.Text);
    if (found == where.end() || line.SameBefore >= found->second.size()) return std::nullopt;
    return found->second[line.SameBefore];
  };

  std::unordered_map<uint32_t, const Stop*> current;
  for (const Stop& stop : stops.List) current.emplace(stop.Id, &stop);
  // The stops without a line in the file: new ones, and those whose line someone took out.
  std::unordered_set<uint32_t> unplaced;
  for (const Stop& stop : stops.List) unplaced.insert(stop.Id);
  for (const SessionLine& line : session.StopLines) unplaced.erase(line.Id);
  // A stop deleted and then set again as it was keeps its line.
  std::unordered_map<std::string, std::vector<uint32_t>> newByLine;
  for (auto it = stops.List.rbegin(); it != stops.List.rend(); ++it) {
    if (unplaced.contains(it->Id)) newByLine[FormatStopLine(*it)].push_back(it->Id);
  }

  for (const SessionLine& line : session.StopLines) {
    if (line.Id == 0) continue;  // never added to the set: the line is the file's
    const std::optional<size_t> at = locate(line);
    const auto found = current.find(line.Id);
    if (found == current.end()) {
      if (!at) continue;
      const auto again = newByLine.find(line.Written);
      if (again != newByLine.end() && !again->second.empty()) {
        lines[*at].Id = again->second.back();
        unplaced.erase(again->second.back());
        again->second.pop_back();
      } else {
        lines[*at].Gone = true;
      }
      continue;
    }
    const Stop& stop = *found->second;
    if (!at) {
      unplaced.insert(stop.Id);
      continue;
    }
    if (const std::string written = FormatStopLine(stop); written != line.Written) {
      lines[*at].Text = written + std::string(end);
    }
    lines[*at].Id = stop.Id;
  }

  bool newMemoryLine = false;
  if (memoryAddress.empty() && !session.MemoryAddress.empty()) {
    // No address: every memory line goes, lest one the last had overruled be read next time.
    for (Line& line : lines) {
      std::string_view rest = line.Text;
      if (NextWord(rest) == "memory") line.Gone = true;
    }
  } else if (const std::optional<size_t> at = session.MemoryLine ? locate(*session.MemoryLine) : std::nullopt) {
    if (!memoryAddress.empty()) {
      if (memoryAddress != session.MemoryAddress) {
        lines[*at].Text = "memory " + OneLine(memoryAddress) + std::string(end);
      }
      lines[*at].Memory = true;
    }
  } else {
    newMemoryLine = !memoryAddress.empty();
  }

  // New stops go after the last line of a stop, read or not; in a file without one, at its end.
  size_t after = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest = lines[i].Text;
    if (!lines[i].Gone && FindKind(NextWord(rest))) after = i + 1;
  }
  std::vector<Line> added;
  for (const Stop& stop : stops.List) {
    if (unplaced.contains(stop.Id)) added.push_back({FormatStopLine(stop) + std::string(end), stop.Id});
  }
  if (newMemoryLine) lines.push_back({"memory " + OneLine(memoryAddress) + std::string(end), 0, true});
  const bool header = base.Each.empty() && (!added.empty() || newMemoryLine);
  // The file's last line keeps its missing line end only while it stays last.
  if (!base.LastEnded) lines[base.Each.size() - 1].Unended = true;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));

  MergedSession merged;
  const std::string headerLine = std::string(Header) + std::string(end);
  std::unordered_map<std::string_view, size_t> seen;  // lines of each text so far
  if (header) {
    merged.Text = headerLine + "\n";
    seen[headerLine] = 1;
  }
  size_t lastKept = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].Gone) lastKept = i;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.Gone) continue;
    const size_t sameBefore = seen[line.Text]++;
    if (line.Id != 0) {
      merged.StopLines.push_back({line.Text, sameBefore, FormatStopLine(*current.at(line.Id)), line.Id});
    }
    if (line.Memory) merged.MemoryLine = SessionLine{line.Text, sameBefore, {}, 0};
    merged.Text += line.Text;
    if (!line.Unended || i != lastKept) merged.Text += '\n';
  }
  return merged;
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

Result<void> SaveSessionBeside(const std::string& cartridgePath, Session& session, const StopSet& stops,
                               std::string_view memoryAddress) {
  return SaveSessionFile(SessionPathFor(cartridgePath), session, stops, memoryAddress);
}

Result<void> SaveSessionFile(const std::string& path, Session& session, const StopSet& stops,
                             std::string_view memoryAddress) {
  const std::string named = "the session file '" + FileName(path) + "'";
  // The file as it is now is what the changes go into: what someone wrote in it meanwhile stays.
  std::string current;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    Result<std::string> text = files::ReadSmallTextFile(path, named, "a session file", MaxSessionFileBytes);
    if (!text) return text.Failure();
    current = std::move(text).Value();
  } else if (errno != ENOENT) {
    return Error{"cannot read " + named + ": " + files::PathProblem(errno)};
  }
  MergedSession merged = MergeSession(current, session, stops, memoryAddress);
  if (merged.Text != current) {  // with no file there, an empty text makes none
    Result<void> written = files::ReplaceFileText(path, merged.Text, named);
    if (!written) return written;
  }
  session.StopLines = std::move(merged.StopLines);
  session.MemoryLine = std::move(merged.MemoryLine);
  session.MemoryAddress = std::string(memoryAddress);
  return {};
}

}  // namespace tandra::debug
