#pragma once
// The one place where the window meets the emulated machine and the renderer. It owns the
// machine record and the frame buffer, runs frames for the frame timer and acts on what each
// call of the machine reports: the break report, stopping the timer and composing the frame. It
// also owns the debugger beside the machine, whose timeline records every call from the
// cartridge's start on, the debugger window open or not, so that going back reaches what
// happened before it opened. While the window is open, frames and steps go through the
// debugger and stops are reported to the views instead of in the break report box; with it
// closed, frames run on the plain frame loop, recorded all the same.
//
// The views learn what happened through its signals; any number of them connect, and a view that
// goes away takes its connections with it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <atomic>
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
#include "files/sha1.h"
#include "shell/joypad_keys.h"
#include "video/frame_buffer.h"

namespace tandra {

class Dialogs;
class FramePacer;

class EmulatorHost final : public QObject {
  Q_OBJECT

 public:
  EmulatorHost(FramePacer& timer, Dialogs& dialogs);
  // A command that runs in slices (a step over, step out or run to, a search back) runs this
  // long at each tick, then lets the window handle its events until the next.
  static constexpr int SliceMilliseconds = 15;
  ~EmulatorHost() override;

  // A fresh, black frame buffer for the frames of a newly started cartridge.
  void CreateFrameBuffer();
  // Frees the frame buffer; it may already be gone.
  void DeleteFrame();

  // Loads the file into the machine and resets the CPU on it (ROM bank 1). On failure the
  // message names the file and the reason, and the machine and the previous cartridge stay as
  // they were. The labels of the .sym file beside it are read on a thread of their own, so that
  // the game starts at once; they take the place of the previous cartridge's (none meanwhile)
  // when they are ready, unless another cartridge was loaded since. A label file that cannot be
  // read costs the labels, not the game: the open debugger window is told why.
  Result<void> LoadCartridge(const QByteArray& path);  // the file system's bytes
  Result<void> LoadCartridge(const QString& fileName);
  // Whether the labels of a load are still being read.
  bool ReadingLabels() const { return LabelReadsUnfinished > 0; }
  // Whether the byte at 0x0134, the first of the title, is not 0. The name plate takes that as
  // "a cartridge is loaded": it resumes the game then, and otherwise switches the power off.
  bool TitleFirstByteNonZero() const;
  void ResetCpu();
  // The SHA-1 of the cartridge file loaded last, the cartridge its saved states are made for;
  // none before the first load.
  const std::optional<files::Sha1Digest>& CartridgeSha1() const { return CartridgeDigest; }

  // --- Saved states ------------------------------------------------------------------------
  // Writes the machine's state, for the loaded cartridge, to the state file at path, whole or not
  // at all; the machine is not touched. A breakpoint no PC can reach (outside 0..0xFFFF) is
  // written as none (-1), the one such value a state file holds. On failure the message names
  // the file and the reason.
  Result<void> SaveState(const std::string& path);
  // Reads the state file at path and checks every field of it against the loaded cartridge
  // before anything is put into the machine, so that a refusal (another cartridge, a newer
  // format, a cut or damaged file) leaves the machine exactly as it was; the message names the
  // file and the reason. A loaded state ends a pending step over, step out or run to, shows its
  // picture, composed from its video memory, and becomes the newest point of the debugger's
  // history (NoteOutsideChange); the open debugger window is told.
  Result<void> LoadState(const std::string& path);

  // --- Replays (shell/emulator_host_replays.cpp) -------------------------------------------
  // Writes the session's replayable stretch (debug/timeline_replay.h: from the cartridge's start,
  // or from the latest reset, loaded state or edit, to the newest point) to the replay file at
  // path, whole or not at all; the machine is not touched. On failure the message names the file
  // and the reason.
  Result<void> SaveReplay(const std::string& path);
  // Reads the replay file for the loaded cartridge, or with cartridgePath for that cartridge
  // file, and runs it into a timeline of its own; only then does the timeline take its place,
  // holding the whole replay, with the machine at the replay's start and the timer stopped. A
  // refusal (another cartridge, a cut, damaged or newer file, a cartridge that does not load)
  // leaves the machine, its cartridge and the timeline as they were; the message names the file
  // and the reason. A cartridge loaded with it comes in as LoadCartridge brings one, with its
  // labels and session, and a fresh frame buffer.
  Result<void> OpenReplay(const std::string& replayPath);
  Result<void> OpenReplay(const std::string& replayPath, const QByteArray& cartridgePath);

  // One frame, then the break report if it stopped at the breakpoint, the timer stopped, and
  // the frame shown if the LCD is on. False, doing nothing, while a break report is open: the
  // frame it reports is not finished until the box closes.
  bool RunFrame();
  // Stops the frame timer and executes one instruction; nothing while a break report is open.
  void SingleStep();

  void Press(JoypadInput input);
  void Release(JoypadInput input);

  // --- Rewinding (Backspace held on the main window) -----------------------------------------
  // While on, each frame tick moves the timeline one frame call back and shows the screen of
  // that point instead of running a frame; at the oldest point it stays there and tells
  // RewindReachedOldest, once. Turning it off leaves the machine where it stands, with the joypad
  // as the player holds it now: the frames from there play the recording on while the player's
  // inputs are the recorded ones, and the first that differs drops the later record, as running
  // from an earlier point does. Until the newest point is reached again the player's inputs are
  // put back before each frame, so that the game answers the player, not the recording.
  void SetRewinding(bool on);
  bool Rewinding() const { return RewindOn; }

  int32_t BreakAddress() const { return Machine_.BreakAddress; }
  // Decimal or 0x-prefixed hex, or what else debug::ParseAddress reads ($150, 150h, a
  // label of the cartridge's .sym file); anything else leaves the address as it was (false).
  bool SetBreakAddress(const QString& text);

  // --- The debugger -----------------------------------------------------------------------
  // Opening routes frames, steps and stops through the debugger; closing gives them back to the
  // plain frame loop. The listed breakpoints and the watch only stop runs while it is open; the
  // timeline records either way.
  void SetDebuggerOpen(bool open);
  bool DebuggerOpen() const { return DebuggerShown; }
  debug::Debugger& Debugger() { return Debugger_; }
  const debug::Debugger& Debugger() const { return Debugger_; }

  // The debugger window's commands. Each stops the frame timer, acts, composes the frame from
  // video memory as it stands and tells StateChanged (and Stopped, with the words for it). Step
  // over, step out and run to that are not done after their first frame call go on in slices on
  // the frame timer's ticks; Pause, the power switched off and a cartridge loaded end them.
  // Nothing runs while the power is off.
  void StepOver();
  void StepOut();
  void RunTo(int32_t address);
  // Stops the timer and any run of the commands above; says where the machine stands.
  void Pause();
  // Timeline moves, each saying where it left the machine; false when there is nowhere to go.
  [[nodiscard]] bool StepBack();
  [[nodiscard]] bool StepForward();
  [[nodiscard]] bool FrameBack();
  [[nodiscard]] bool FrameForward();
  // Back to the most recent earlier point where a breakpoint, the watch or the Shift+B address
  // fires (or to the oldest recorded point), saying which.
  void ReverseContinue();
  // Back to the latest write of the byte before the current point (debug/last_write.h), the
  // machine left before it; the status line says what wrote it, or that nothing did.
  void LastWrite(int32_t address);
  // The two searches back (shell/emulator_host_searches.cpp) run as the commands above do: a
  // slice at once, and those not done go on a slice at each tick, saying that they run; the
  // machine stays where it is until one has found its point. Pause, the power switched off and
  // the debugger window closed end one and say so; a load, a reset, an edit or another command
  // ends one too.
  bool SearchingBack() const { return ReverseSearch.has_value() || WriteSearch.has_value(); }

  // The debugger window's edits of a byte of memory or a register (debug/edits.h): checked,
  // recorded as a point of the history that a step back undoes, the picture composed again while
  // the power is on, and Edited told. A refused edit changes nothing; the failure says why.
  Result<void> EditMemory(int32_t address, int32_t value);
  Result<void> EditRegister(debug::RegisterName r, int32_t value);
  // --- The session file ---------------------------------------------------------------------
  // Each cartridge's breakpoints, watches and memory address are kept beside it in
  // NAME.tandra-debug (debug/session_file.h): read when its labels are in (the stops of a
  // session may name labels), and written when it closes, that is when another cartridge is
  // loaded and when the program quits (SaveSession). A file that could not be read is not
  // written over. What the file could not give is told on the debugger's status line, at once
  // or when the window next opens.
  void SaveSession();
  // The memory view's address as the session keeps it (empty for none): the debugger window
  // sets it when an address is entered there.
  const QString& SessionMemoryAddress() const { return SessionMemory; }
  void SetSessionMemoryAddress(const QString& text) { SessionMemory = text; }

  // The main window's power switch: off, the debugger's commands run nothing and steps show no
  // picture, and a command still running ends; the main window's own keys act as they do
  // without a debugger.
  void SetPowerOn(bool on);
  bool PowerOn() const { return Powered; }

  Machine& State() { return Machine_; }
  const Machine& State() const { return Machine_; }
  const FrameBuffer* Frame() const { return Frame_.get(); }

 signals:
  // A frame has been composed; frame holds it until the next one.
  void FrameReady(const FrameBuffer& frame);
  // While the debugger is open: after every frame (false), and after a load, a reset, a step or a
  // move (true: the code shown may have changed too).
  void StateChanged(bool everything);
  // While the debugger is open: the words for a stop (a breakpoint, the watch, a finished step),
  // or why the labels of the cartridge could not be read. A load says nothing yet: empty words.
  void Stopped(const QString& words);
  // Another cartridge is in the machine; its labels and session come with LabelsReady.
  void CartridgeStarted();
  // The labels of the cartridge loaded last are in the debugger (none when it has no .sym
  // file, or when reading it failed).
  void LabelsReady();
  // The debugger window changed a byte or a register: the views show it, and the listing stays
  // where the user put it.
  void Edited();
  // A cartridge's session has been read; the memory view goes to its address (when not empty).
  void SessionLoaded(const QString& memoryAddress);
  // ended: what the power off ended (a step over, step out or run to, or a search back), in the
  // words told with Stopped just before; empty when nothing was running.
  void PowerChanged(bool on, const QString& ended);
  // Rewinding reached the oldest recorded point and stays there.
  void RewindReachedOldest();

 private:
  // What follows a cartridge's load into the machine: a debugger command or search still running
  // ended, its digest and path kept, the session of the one before saved, the stops cleared, the
  // timeline started over and the labels read.
  void CartridgeIn(const std::string& path, const files::Sha1Digest& digest);
  // The timeline built from a replay takes the place of the session's, the machine at its start.
  void TakeReplay(debug::Timeline& built);
  void ShowBreakReport(int32_t pc);
  // One tick of rewinding: a frame call back, its screen shown.
  void RewindFrame();
  // Stops the timer, shows the picture and tells the window about a debugger command's result.
  template <class Command>
  void Run(Command command);
  bool Move(bool (debug::Timeline::*move)(Machine&), const char* words);
  template <class Change>
  Result<void> Edit(Change change);
  // The one place where the timeline hears that the machine was changed from outside it (a
  // loaded state): the change becomes a point of its own, which a step back leaves, and the
  // recorded future after it goes. Returns the recorded instructions dropped.
  uint64_t NoteOutsideChange();
  void Finish(const debug::DebugResult& result);
  // One slice of the search back going on; once done, the machine shown where it ended and the
  // words for what it found.
  void SearchBackSlice();
  // Ends a search back still going, the timer stopped and the machine left where it stands, and
  // says so with words (followed by the place) when given; false when none was going.
  bool EndSearchBack(const char* words = nullptr);
  static QString WithNews(const QString& words, const QString& news);
  // The words for the stop, and for the recorded instructions a call from the past dropped.
  QString Words(const debug::DebugResult& result, uint64_t dropped) const;
  // words, then what the recording lost when dropped is not 0.
  static QString WithDropped(const QString& words, uint64_t dropped);
  // Tells the debugger window's status line the words (Stopped); namesPlace: they name where a
  // stop, a move or a load left the machine, for the first frame that runs on to replace.
  void Tell(const QString& words, bool namesPlace = true);
  // Ends a search back or a pending step over, step out or run to, the timer stopped; the words
  // for what ended, or "" when nothing was running.
  QString EndRunningCommand();
  // Says where the machine stands after a reset, a load or a pause, and how much of the recorded
  // future went.
  void TellPlace(const char* words, uint64_t dropped = 0);
  // Composes the frame from video memory and hands it to the views.
  void RedrawScreen();
  void ReadLabels(const std::string& cartridgePath);
  void LabelsRead(uint64_t load, Result<debug::SymbolTable>& labels);
  // Reads the loaded cartridge's session; gives what it could not read, in words, or "".
  QString LoadSession();
  // Tells the debugger window, or keeps the words for when it opens.
  void Report(const QString& words);

  FramePacer& Timer;
  Dialogs& Boxes;
  Machine Machine_;
  std::optional<files::Sha1Digest> CartridgeDigest;
  std::unique_ptr<FrameBuffer> Frame_;
  bool BreakReportOpen = false;
  debug::Debugger Debugger_;
  bool DebuggerShown = false;

  // Each load's number, so that labels read for an earlier one are dropped.
  uint64_t Loads = 0;
  int LabelReadsUnfinished = 0;
  struct LabelReader {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };
  // Joined when done, at the next load or at the latest when the host goes.
  std::vector<LabelReader> LabelReaders;
  bool Powered = false;
  // The joypad as the player holds it, by Press and Release, whatever the timeline put into the machine.
  int32_t HeldDirections = 0;
  int32_t HeldButtons = 0;
  bool RewindOn = false;
  bool RewindAtOldest = false;  // told once a hold
  bool FollowPlayer = false;    // since a rewind, until the newest point: the player's inputs go in before each frame

  std::string CartridgePath;  // the loaded cartridge's; empty before the first load
  QString SessionMemory;
  bool SessionReadable = false;  // its session file was read, or there was none
  debug::Session SessionFile;    // where the file's stops and address stand, for the save
  QString Unreported;            // words for the debugger window when it opens
  // The status line names the place a stop, a move or a load left the machine at: the first frame
  // that runs on says that the game runs instead.
  bool PlaceTold = false;
  // The search back going on at the ticks, if any: one of the two at most.
  std::optional<debug::ReverseContinueSearch> ReverseSearch;
  std::optional<debug::LastWriteSearch> WriteSearch;
};

}  // namespace tandra
