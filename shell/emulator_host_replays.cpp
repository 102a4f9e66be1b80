// The host's replay files: the session saved as one, and one opened into the timeline.

#include <memory>
#include <utility>

#include "debug/replay_file.h"
#include "debug/timeline_replay.h"
#include "files/cartridge_file.h"
#include "shell/emulator_host.h"
#include "shell/frame_pacer.h"

namespace tandra {

namespace {

Error Refusal(const char* verb, const std::string& path, const std::string& reason) {
  return {std::string(verb) + " the replay \"" + path + "\": " + reason + "."};
}

}  // namespace

Result<void> EmulatorHost::SaveReplay(const std::string& path) {
  if (!CartridgeDigest) return Error{"No cartridge is loaded, so there is no replay to save."};
  const Result<debug::Replay> replay = debug::ReplayOfTimeline(Debugger_.Recorded);
  if (!replay) return Refusal("Cannot save", path, replay.Failure().Message);
  Result<void> written = debug::WriteReplayFile(path, replay.Value(), *CartridgeDigest);
  if (written) TellPlace("Saved the replay, at");
  return written;
}

// The replay is run on the machine itself, which StartFromReplay gives back as it was when the
// replay does not fit.
Result<void> EmulatorHost::OpenReplay(const std::string& replayPath) {
  if (!CartridgeDigest) return Error{"No cartridge is loaded to open a replay for."};
  const Result<debug::Replay> replay = debug::ReadReplayFile(replayPath, *CartridgeDigest, Machine_.RomBankCount);
  if (!replay) return replay.Failure();
  debug::Timeline built;
  if (Result<void> made = debug::StartFromReplay(built, Machine_, replay.Value()); !made) {
    return Refusal("Cannot load", replayPath, made.Failure().Message);
  }
  TakeReplay(built);
  return {};
}

// The cartridge is loaded into a machine of its own and the replay run there; the running game
// is replaced only once both have passed.
Result<void> EmulatorHost::OpenReplay(const std::string& replayPath, const QByteArray& cartridgePath) {
  const std::string path = cartridgePath.toStdString();
  const auto loaded = std::make_unique<Machine>();
  const Result<files::Sha1Digest> digest = files::LoadCartridgeFileWithSha1(*loaded, path);
  if (!digest) return digest.Failure();
  const Result<debug::Replay> replay = debug::ReadReplayFile(replayPath, digest.Value(), loaded->RomBankCount);
  if (!replay) return replay.Failure();
  debug::Timeline built;
  if (Result<void> made = debug::StartFromReplay(built, *loaded, replay.Value()); !made) {
    return Refusal("Cannot load", replayPath, made.Failure().Message);
  }
  // Moving the cartridge table keeps its storage, by which the built timeline knows its machine.
  Machine_ = std::move(*loaded);
  CartridgeIn(path, digest.Value());
  CreateFrameBuffer();
  TakeReplay(built);
  return {};
}

void EmulatorHost::TakeReplay(debug::Timeline& built) {
  Timer.SetEnabled(false);
  debug::Cancel(Debugger_);
  Debugger_.Recorded = std::move(built);
  static_cast<void>(Debugger_.Recorded.GoTo(Machine_, Debugger_.Recorded.Oldest()));
  RedrawScreen();
  TellPlace("Opened the replay, paused at its start, at");
  if (DebuggerShown) emit StateChanged(true);
}

}  // namespace tandra
