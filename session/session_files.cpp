// The files of a session: saved states, replays, and the labels and debugger session that come
// with a cartridge.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "debug/replay_file.h"
#include "debug/session_file.h"
#include "debug/stop_report.h"
#include "debug/timeline_replay.h"
#include "files/cartridge_file.h"
#include "files/machine_state.h"
#include "files/state_file.h"
#include "session/session.h"
#include "session/status_words.h"

namespace tandra::session {

namespace {

Error Refusal(const char* verb, const std::string& path, const std::string& reason) {
  return {std::string(verb) + " the replay \"" + path + "\": " + reason + "."};
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

// --- Saved states ----------------------------------------------------------------------------

Result<void> Session::SaveState(const std::string& path) {
  if (!cartridgeDigest_) return Error{"No cartridge is loaded, so there is no state to save."};
  const int32_t breakAddress = machine_.BreakAddress;
  if (breakAddress < 0 || breakAddress > 0xFFFF) machine_.BreakAddress = NoBreakAddress;
  Result<void> written = files::WriteStateFile(path, machine_, *cartridgeDigest_);
  machine_.BreakAddress = breakAddress;
  if (written) TellPlace("Saved the state, at");
  return written;
}

Result<void> Session::LoadState(const std::string& path) {
  if (!cartridgeDigest_) return Error{"No cartridge is loaded to load a state into."};
  const Result<files::MachineState> state = files::ReadStateFile(path, *cartridgeDigest_, machine_.RomBankCount);
  if (!state) return state.Failure();
  // A search or a step over, step out or run to would go on from a state it never began in.
  if (mode_ == RunMode::SearchingBack || mode_ == RunMode::RunningCommand) Enter(RunMode::Paused);
  files::RestoreState(machine_, state.Value());
  const uint64_t dropped = NoteOutsideChange();
  ChangedFromOutside();
  RedrawScreen();
  if (debuggerShown_) {
    Tell(WithDropped(debug::DescribePlace("Loaded the state, at", debugger_, machine_), dropped));
    events_.StateChanged(true);
  }
  return {};
}

// --- Replays ---------------------------------------------------------------------------------

Result<void> Session::SaveReplay(const std::string& path) {
  if (!cartridgeDigest_) return Error{"No cartridge is loaded, so there is no replay to save."};
  const Result<debug::Replay> replay = debug::ReplayOfTimeline(debugger_.Recorded);
  if (!replay) return Refusal("Cannot save", path, replay.Failure().Message);
  Result<void> written = debug::WriteReplayFile(path, replay.Value(), *cartridgeDigest_);
  if (written) TellPlace("Saved the replay, at");
  return written;
}

// The replay is played on the machine itself, which StartFromReplay gives back as it was when the
// replay does not fit.
Result<void> Session::OpenReplay(const std::string& replayPath) {
  if (!cartridgeDigest_) return Error{"No cartridge is loaded to open a replay for."};
  const Result<debug::Replay> replay = debug::ReadReplayFile(replayPath, *cartridgeDigest_, machine_.RomBankCount);
  if (!replay) return replay.Failure();
  debug::Timeline built;
  if (Result<void> made = BuildFromReplay(built, machine_, replay.Value()); !made) {
    return Refusal("Cannot load", replayPath, made.Failure().Message);
  }
  TakeReplay(built);
  return {};
}

// The cartridge is loaded into a machine of its own and the replay played there; the running game
// is replaced only once both have passed.
Result<void> Session::OpenReplay(const std::string& replayPath, const std::string& cartridgePath) {
  const auto loaded = std::make_unique<Machine>();
  const Result<files::Sha1Digest> digest = files::LoadCartridgeFileWithSha1(*loaded, cartridgePath);
  if (!digest) return digest.Failure();
  const Result<debug::Replay> replay = debug::ReadReplayFile(replayPath, digest.Value(), loaded->RomBankCount);
  if (!replay) return replay.Failure();
  debug::Timeline built;
  if (Result<void> made = BuildFromReplay(built, *loaded, replay.Value()); !made) {
    return Refusal("Cannot load", replayPath, made.Failure().Message);
  }
  // Moving the cartridge table keeps its storage, by which the built timeline knows its machine.
  machine_ = std::move(*loaded);
  CartridgeIn(cartridgePath, digest.Value());
  CreateFrameBuffer();
  TakeReplay(built);
  return {};
}

Result<void> Session::BuildFromReplay(debug::Timeline& built, Machine& m, const debug::Replay& replay) {
  openingCancelled_ = false;
  const RunMode was = mode_;
  Enter(RunMode::OpeningReplay);
  const uint64_t total = debug::CallCount(replay);
  auto told = std::chrono::steady_clock::now();
  Result<void> made = debug::StartFromReplay(built, m, replay, [&](uint64_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (now - told < options_.ProgressInterval) return true;
    told = now;
    if (events_.ReplayProgress(done, total)) return true;
    openingCancelled_ = true;
    return false;
  });
  // Refused or cancelled, the session goes on as it was.
  Enter(made ? RunMode::Paused : was);
  return made;
}

void Session::TakeReplay(debug::Timeline& built) {
  Enter(RunMode::Paused);
  debug::Cancel(debugger_);
  debugger_.Recorded.Adopt(std::move(built));
  static_cast<void>(debugger_.Recorded.GoTo(machine_, debugger_.Recorded.Oldest()));
  RedrawScreen();
  TellPlace("Opened the replay, paused at its start, at");
  if (debuggerShown_) events_.StateChanged(true);
}

// --- The labels and the debugger session -------------------------------------------------------

// What a reader thread brings back: the labels, then the session read against them.
struct Session::FilesRead {
  Result<debug::SymbolTable> Labels = debug::SymbolTable{};
  Result<debug::Session> Stops = debug::Session{};
  bool StopsRead = false;
};

// The session file beside the cartridge, or in the data folder by the cartridge's SHA-1 when the
// cartridge's folder cannot be written (an installed demo's): written there, and read from there
// once it is there.
bool Session::SessionFolderWritable() const {
  if (options_.DataFolder.empty() || !cartridgeDigest_) return true;
  const std::string folder = FolderOf(cartridgePath_);
  return options_.FolderWritable ? options_.FolderWritable(folder) : ::access(folder.c_str(), W_OK) == 0;
}

std::string Session::DataSessionPath() const {
  return options_.DataFolder + "/" + files::HexOf(*cartridgeDigest_) + ".tandra-debug";
}

std::string Session::SessionFileToRead() const {
  if (SessionFolderWritable() || !Exists(DataSessionPath())) return debug::SessionPathFor(cartridgePath_);
  return DataSessionPath();
}

std::string Session::SessionFileToWrite() const {
  return SessionFolderWritable() ? debug::SessionPathFor(cartridgePath_) : DataSessionPath();
}

// A 16 MiB label file takes a noticeable time to read; the window and the game go on meanwhile.
// The session file is read there too, against the labels, since a long one takes its time.
void Session::ReadFilesBeside(const std::string& cartridgePath) {
  std::erase_if(readers_, [](Reader& reader) {
    if (!reader.Done->load()) return false;
    reader.Thread.join();
    return true;
  });
  // The files of an earlier load are not wanted any more.
  for (Reader& reader : readers_) reader.Abandon->store(true);
  const uint64_t load = ++loads_;
  ++labelReadsUnfinished_;
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto abandon = std::make_shared<std::atomic<bool>>(false);
  const std::string sessionPath = SessionFileToRead();
  std::thread thread([this, load, cartridgePath, sessionPath, done, abandon] {
    auto read = std::make_shared<FilesRead>();
    read->Labels = debug::LabelsBeside(cartridgePath, abandon.get());
    read->Stops = debug::LoadSessionFile(sessionPath, read->Labels ? read->Labels.Value() : debug::SymbolTable{});
    read->StopsRead = true;
    events_.Post([this, load, read] { FilesBesideRead(load, *read); });
    done->store(true);
  });
  readers_.push_back({std::move(thread), std::move(done), std::move(abandon)});
}

void Session::FilesBesideRead(uint64_t load, FilesRead& read) {
  --labelReadsUnfinished_;
  if (load != loads_) return;  // another cartridge was loaded meanwhile
  // A label file that cannot be read costs the labels, not the game.
  std::string words;
  if (read.Labels) {
    debugger_.Symbols = std::move(read.Labels).Value();
  } else {
    words = read.Labels.Failure().Message;
  }
  std::string problems;
  if (!read.Stops) {
    problems = read.Stops.Failure().Message;
  } else {
    sessionReadable_ = true;
    sessionFile_ = std::move(read.Stops).Value();
    debug::Session& session = sessionFile_;
    debug::AddSessionStops(debugger_.Stops, session);
    sessionMemory_ = session.MemoryAddress;
    events_.SessionLoaded(sessionMemory_);
    if (!session.Problems.empty()) {
      problems = session.Problems.front();
      if (const size_t more = session.Problems.size() - 1; more > 0) {
        problems += " (and " + std::to_string(more) + (more == 1 ? " more line" : " more lines") + " passed over)";
      }
    }
  }
  if (!problems.empty()) words = words.empty() ? problems : words + "; " + problems;
  if (!words.empty()) Report(words);
  events_.LabelsReady();
  if (debuggerShown_) events_.StateChanged(true);
}

Result<void> Session::SaveDebugSession() {
  if (cartridgePath_.empty() || !sessionReadable_) return {};
  const std::string path = SessionFileToWrite();
  if (!SessionFolderWritable()) {
    std::error_code error;
    std::filesystem::create_directories(options_.DataFolder, error);
  }
  return debug::SaveSessionFile(path, sessionFile_, debugger_.Stops, sessionMemory_);
}

}  // namespace tandra::session
