#pragma once
// What a session tells its front end. The window turns these into Qt signals and a timer, the
// headless runner into lines of text; every one has a default that ignores it, but for the two
// that decide what runs: the ticks, and where work from another thread is handed back.

#include <cstdint>
#include <functional>
#include <string>

#include "video/frame_buffer.h"

namespace tandra::session {

class SessionEvents {
 public:
  virtual ~SessionEvents() = default;

  // The front end's frame timer starts or stops: ticks are wanted in the run mode entered.
  virtual void TicksWanted(bool on) = 0;
  // Runs work later on the thread that drives the session (the labels read on a thread of
  // their own come back this way). A front end that cannot do that may run it at once.
  virtual void Post(std::function<void()> work) = 0;

  // A frame has been composed; frame holds it until the next one.
  virtual void FrameReady(const FrameBuffer& /*frame*/) {}
  // While the debugger is open: after every frame (false), and after a load, a reset, a step or a
  // move (true: the code shown may have changed too).
  virtual void StateChanged(bool /*everything*/) {}
  // The status line's words: a stop, a move, a load or news; empty words clear it.
  virtual void Told(const std::string& /*words*/) {}
  // The break report of a stop at the breakpoint with the debugger closed. The window shows a
  // modal box and returns when it closes; the session runs nothing meanwhile.
  virtual void BreakReport(int32_t /*pc*/) {}
  // Another cartridge is in the machine; its labels and session come with LabelsReady.
  virtual void CartridgeStarted() {}
  // The labels of the cartridge loaded last are in the debugger (none when it has none).
  virtual void LabelsReady() {}
  // A byte or a register was changed from the debugger.
  virtual void Edited() {}
  // A cartridge's debugger session has been read; the memory view goes to its address.
  virtual void SessionLoaded(const std::string& /*memoryAddress*/) {}
  // ended: the words for what the power off ended, or empty when nothing was running.
  virtual void PowerChanged(bool /*on*/, const std::string& /*ended*/) {}
  // Rewinding reached the oldest recorded point and stays there.
  virtual void RewindReachedOldest() {}
  // A replay being opened has played done of its total calls; told every few tens of
  // milliseconds of a long one. The front end may let its events run meanwhile; false cancels.
  virtual bool ReplayProgress(uint64_t /*done*/, uint64_t /*total*/) { return true; }
};

// For a session that nobody watches (the headless runner, tests): ticks are not wanted by
// anybody, and posted work runs at once.
class QuietEvents : public SessionEvents {
 public:
  void TicksWanted(bool /*on*/) override {}
  void Post(std::function<void()> work) override { work(); }
};

}  // namespace tandra::session
