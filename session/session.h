#pragma once
// A session: one cartridge in one machine, its recorded timeline, the debugger's stops and the
// command still going, and the run mode (run_mode.h) that says what the front end's ticks do. The
// rules of a session live here, once, in plain C++: what each command does in each mode, when the
// recording is kept and when it is dropped. The window's host adapts it to Qt signals and a timer,
// the headless runner drives it from the command line; neither keeps a rule of its own.
//
// Modes and commands. Every change of mode goes through Enter, which also ends what the mode
// left behind: a search back that was going, a step over, step out or run to still pending, the
// following of the player's keys after a rewind. The commands:
//  - Run (the R key, a started cartridge) runs frames at the ticks; Halt stops them without a
//    word (the cartridge list shown, the power switch clicked); Pause stops them and says where.
//  - RunFrame is one tick: a frame, a slice of a pending command or search, or a frame back.
//  - Step, StepOver, StepOut, RunTo, the moves along the timeline (StepBack, StepForward,
//    FrameBack, FrameForward), ReverseContinue and LastWrite stop the ticks first; a command or
//    search that is not done after its first slice goes on at the ticks (RunningCommand,
//    SearchingBack).
//  - SetRewinding(true) runs a frame back at each tick; released, the game runs on from there
//    following the player's keys (FollowingPlayer) until the newest point. Any other command ends
//    that: after it, running plays the recording on as it was recorded.
//  - Reset, LoadState, an edit and OpenReplay change the machine from outside: the change is a
//    point of the timeline, and the recorded future after the point where it was made is dropped
//    (the words say how much). A reset and a loaded state leave the game running if it ran; an
//    opened replay stands paused at its start.
//
// The power switch is the player's, beside the mode: off, the debugger's commands run nothing,
// a command still going ends and steps show no picture; the main window's own keys act as they do
// without a debugger.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/machine.h"
#include "core/result.h"
#include "debug/debugger.h"
#include "debug/edits.h"
#include "debug/last_write.h"
#include "debug/session_file.h"
#include "debug/replay_player.h"
#include "files/sha1.h"
#include "session/run_mode.h"
#include "session/session_events.h"
#include "video/frame_buffer.h"

namespace tandra::session {

// A joypad input as the machine holds it: a bit of JoyDirections or of JoyButtons.
struct JoypadBit {
  bool Direction = false;
  int32_t Bit = 0;
};

struct SessionOptions {
  // The window's session records every call from the cartridge's start; the headless runner
  // only when it is to go back through the run.
  bool Recording = true;
  // Reads the labels (NAME.sym) and the debugger session (NAME.tandra-debug) beside a loaded
  // cartridge, and keeps the session there when it closes.
  bool FilesBeside = true;
  // Where a cartridge's debugger session goes when its own folder cannot be written: a folder of
  // the program's data, one file per cartridge by its SHA-1. Empty: nowhere else.
  std::string DataFolder;
  // Whether a folder can be written; the system's answer unless a test gives another.
  std::function<bool(const std::string& folder)> FolderWritable;
  // A command or a search that runs in slices runs this long at each tick, then lets the front
  // end handle its events until the next; 0 runs one frame call or one stretch a tick.
  std::chrono::nanoseconds SliceTime = std::chrono::milliseconds(15);
  debug::TimelineLimits Limits;
  // How often a replay being opened tells its progress (SessionEvents::ReplayProgress).
  std::chrono::nanoseconds ProgressInterval = std::chrono::milliseconds(50);
};

class Session {
 public:
  explicit Session(SessionEvents& events, SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  RunMode Mode() const { return mode_; }
  // The break report open or a replay being opened: commands and ticks do nothing meanwhile.
  bool Busy() const { return mode_ == RunMode::ReportingBreak || mode_ == RunMode::OpeningReplay; }
  bool Ticking() const { return TicksIn(mode_); }

  // --- The cartridge -------------------------------------------------------------------------
  // Loads the file into the machine and resets the CPU on it (ROM bank 1), the session paused.
  // On failure the message names the file and the reason, and the machine and the previous
  // cartridge stay as they were. The labels and the debugger session beside it are read on a
  // thread of their own, so that the game starts at once; they come back through Post.
  Result<void> LoadCartridge(const std::string& path);
  bool HasCartridge() const { return cartridgeDigest_.has_value(); }
  // The SHA-1 of the cartridge file loaded last; none before the first load.
  const std::optional<files::Sha1Digest>& CartridgeSha1() const { return cartridgeDigest_; }
  const std::string& CartridgePath() const { return cartridgePath_; }
  bool ReadingLabels() const { return labelReadsUnfinished_ > 0; }
  // Whether the byte at 0x0134, the first of the title, is not 0: "a cartridge is loaded" for the
  // name plate.
  bool TitleFirstByteNonZero() const;

  // A fresh, black frame buffer for the frames of a newly started cartridge; DeleteFrame frees it.
  void CreateFrameBuffer();
  void DeleteFrame();
  const FrameBuffer* Frame() const { return frame_.get(); }

  // --- Running -------------------------------------------------------------------------------
  void Run();
  void Halt();
  void Pause();
  // One tick. False, doing nothing, while the break report is open.
  bool RunFrame();
  // One instruction (the S key, the debugger's Step Into), the ticks stopped.
  void Step();
  void StepOver();
  void StepOut();
  void RunTo(int32_t address);
  // Timeline moves, each saying where it left the machine; false when there is nowhere to go. At
  // the newest point, with the debugger open, StepForward and FrameForward advance the live game
  // by an instruction (Step) or a frame call, recorded.
  [[nodiscard]] bool StepBack();
  [[nodiscard]] bool StepForward();
  [[nodiscard]] bool FrameBack();
  [[nodiscard]] bool FrameForward();
  // Back to the most recent earlier point where a stop fires, or to the latest write of a byte.
  void ReverseContinue();
  void LastWrite(int32_t address);
  bool SearchingBack() const { return reverseSearch_.has_value() || writeSearch_.has_value(); }
  void SetRewinding(bool on);
  bool Rewinding() const { return mode_ == RunMode::Rewinding; }
  void Reset();

  // One call as a caller outside the ticks makes it (the headless runner's frames): with the
  // joypad and breakpoint the machine holds, recorded when the session records, each instruction
  // shown to observe before it runs.
  template <class Observer>
  FrameResult RunCall(debug::ReplayCall::Kind what, int32_t instructions, Observer&& observe) {
    return debug::RunCall(machine_, options_.Recording ? &debugger_.Recorded : nullptr, what, instructions, observe);
  }

  // Plays a replay whose start state the machine holds, as debug::PlayReplay plays it, recorded
  // when the session records.
  template <class Observer, class After>
  Result<void> PlayReplay(const debug::Replay& replay, Observer&& observe, After&& after) {
    return debug::PlayReplay(machine_, options_.Recording ? &debugger_.Recorded : nullptr, replay, observe, after);
  }
  // The recording starts over from the machine as it stands (a run that begins from a loaded state).
  void RecordFromHere();

  // Frame calls recorded after the point the machine stands at: what a change from outside made
  // here (an edit, a loaded state, a reset) drops. Such a change that drops more than a few
  // seconds of play is asked about first by a front end.
  uint64_t FramesAfterHere() const;
  static constexpr uint64_t FramesWorthAsking = 90;  // three seconds at a frame every 33 ms
  bool ChangeDropsMuch() const { return FramesAfterHere() > FramesWorthAsking; }

  // --- The joypad and the breakpoint --------------------------------------------------------
  void Press(JoypadBit input);
  void Release(JoypadBit input);
  int32_t BreakAddress() const { return machine_.BreakAddress; }
  // Decimal or 0x-prefixed hex, or what else debug::ParseAddress reads ($150, 150h, a label of
  // the cartridge's .sym file); anything else leaves the address as it was (false).
  bool SetBreakAddress(const std::string& text);

  // --- The power switch ------------------------------------------------------------------------
  void SetPowerOn(bool on);
  bool PowerOn() const { return powered_; }

  // --- The debugger ----------------------------------------------------------------------------
  // Open, frames and steps go through the debugger's stops and stops are told in words; closed,
  // frames run on the plain frame loop, recorded all the same, and the breakpoint opens the
  // break report. Closing ends a command or a search still going.
  void SetDebuggerOpen(bool open);
  bool DebuggerOpen() const { return debuggerShown_; }
  debug::Debugger& Debugger() { return debugger_; }
  const debug::Debugger& Debugger() const { return debugger_; }
  Result<void> EditMemory(int32_t address, int32_t value);
  Result<void> EditRegister(debug::RegisterName r, int32_t value);

  // --- Files -----------------------------------------------------------------------------------
  // The machine's state, for the loaded cartridge, written whole or not at all; the machine is
  // not touched. A breakpoint no PC can reach is written as none.
  Result<void> SaveState(const std::string& path);
  // Every field of the state file is checked against the loaded cartridge before the machine is
  // touched; a loaded state ends a command still going and is a change of the timeline.
  Result<void> LoadState(const std::string& path);
  // The session's replayable stretch, to a replay file.
  Result<void> SaveReplay(const std::string& path);
  // Plays the replay into a timeline of its own, for the loaded cartridge or with cartridgePath
  // for that one; only once it has played does it take the place of the session's timeline, the
  // machine at the replay's start and paused. A refusal changes nothing.
  // A long replay tells its progress as it plays (SessionEvents::ReplayProgress), which may cancel
  // it: then it is refused, nothing changed, and OpeningCancelled says so.
  Result<void> OpenReplay(const std::string& replayPath);
  Result<void> OpenReplay(const std::string& replayPath, const std::string& cartridgePath);
  bool OpeningCancelled() const { return openingCancelled_; }
  // The cartridge's breakpoints, watches and memory address, kept beside it (or in the data
  // folder when its folder cannot be written) when it closes. On failure the message says why;
  // nothing is lost on the disk.
  Result<void> SaveDebugSession();
  const std::string& DebugSessionMemoryAddress() const { return sessionMemory_; }
  void SetDebugSessionMemoryAddress(std::string text) { sessionMemory_ = std::move(text); }

  Machine& State() { return machine_; }
  const Machine& State() const { return machine_; }

 private:
  void Enter(RunMode next);
  void CartridgeIn(const std::string& path, const files::Sha1Digest& digest);
  void TakeReplay(debug::Timeline& built);
  // Plays the replay into built on m, telling the progress; the mode is OpeningReplay meanwhile.
  Result<void> BuildFromReplay(debug::Timeline& built, Machine& m, const debug::Replay& replay);
  void RunFrameNow();
  void RewindFrame();
  template <class Command>
  void RunCommand(Command command);
  bool Move(bool (debug::Timeline::*move)(Machine&), const char* words);
  bool AtNewestPoint() const;
  template <class Change>
  Result<void> Edit(Change change);
  uint64_t NoteOutsideChange();
  // After a change from outside: a game that followed the player's keys through the recording
  // stands at its end now, and simply runs.
  void ChangedFromOutside();
  void Finish(const debug::DebugResult& result);
  void SearchBackSlice();
  // Ends a search back still going, the machine where it stands; says so with words (followed by
  // the place) when given; false when none was going.
  bool EndSearchBack(const char* words = nullptr);
  // Ends a search back or a pending command; the words for what ended, or "".
  std::string EndRunningCommand();
  void Tell(const std::string& words, bool namesPlace = true);
  void TellPlace(const char* words, uint64_t dropped = 0);
  void Report(const std::string& words);
  void RedrawScreen();
  void ReadFilesBeside(const std::string& cartridgePath);
  struct FilesRead;
  void FilesBesideRead(uint64_t load, FilesRead& read);
  bool SessionFolderWritable() const;
  std::string DataSessionPath() const;
  std::string SessionFileToRead() const;
  std::string SessionFileToWrite() const;

  SessionEvents& events_;
  SessionOptions options_;
  RunMode mode_ = RunMode::Paused;
  Machine machine_;
  std::optional<files::Sha1Digest> cartridgeDigest_;
  std::string cartridgePath_;
  std::unique_ptr<FrameBuffer> frame_;
  debug::Debugger debugger_;
  bool debuggerShown_ = false;
  bool powered_ = false;
  // The joypad as the player holds it, whatever the timeline put into the machine.
  int32_t heldDirections_ = 0;
  int32_t heldButtons_ = 0;
  bool rewindAtOldest_ = false;  // told once a hold
  bool openingCancelled_ = false;

  // Each load's number, so that files read for an earlier one are dropped.
  uint64_t loads_ = 0;
  int labelReadsUnfinished_ = 0;
  struct Reader {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
    // Set when its files are no longer wanted (another load, the session ending): the label
    // reader gives up at its next look.
    std::shared_ptr<std::atomic<bool>> Abandon;
  };
  std::vector<Reader> readers_;

  // The debugger session as read from its file: where each stop's line is, for the save to
  // change only what the debugger changed.
  debug::Session sessionFile_;
  std::string sessionMemory_;
  bool sessionReadable_ = false;  // its session file was read, or there was none
  std::string unreported_;        // words for the debugger when it opens
  // The status line names the place a stop, a move or a load left the machine at: the first frame
  // that runs on says that the game runs instead.
  bool placeTold_ = false;
  std::optional<debug::ReverseContinueSearch> reverseSearch_;
  std::optional<debug::LastWriteSearch> writeSearch_;
};

}  // namespace tandra::session
