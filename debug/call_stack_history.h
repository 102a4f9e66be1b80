#pragma once
// The call stack wherever the timeline stands: after a run, a step, a step back, a frame back, a
// reverse continue or a go to.
//
// The run loops keep no chain, so that running costs nothing more: the chain at the current
// point is worked out when it is asked for, by playing the timeline's recorded calls on the
// observed loop (Timeline::ShowPoints) with a CallStackTracker, from the nearest earlier call
// start whose chain is known. Every call start the play passes is noted (a few of them, and the
// last), so the next question, a frame later or a step back, plays little. The chain is known at
// the timeline's start (a cartridge started at 0x0100 is in no call), and from there on as far as
// it was followed.
//
// When no chain is known close enough before the point (a long stretch ran while no one asked),
// the play begins at the current call's start, with the frames the stack's bytes suggest there
// marked Unverified, and RecordedSince says from where the chain was seen. An outside change that
// moves SP or PC (a loaded state, an edited register) likewise takes the stack's bytes as they are;
// a reset empties the chain.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/machine.h"
#include "debug/call_stack.h"
#include "debug/timeline.h"

namespace tandra::debug {

struct CallChain {
  CallStack Stack;
  // The call from whose start the chain was followed, when it was not followed from the
  // timeline's start; frames older than that are Unverified.
  std::optional<uint64_t> RecordedSince;
  bool Recorded = true;  // false: no recording to play, the chain is the stack's bytes alone
};

class CallStackHistory {
 public:
  // No further back than this many calls is a known chain played on from; beyond, the chain is
  // taken from the stack's bytes at the current call's start.
  static constexpr uint64_t MostCallsPlayed = 600;
  // Known chains are kept about this many calls apart, and the latest.
  static constexpr uint64_t KeptEvery = 60;

  // The chain at the point where the timeline stands, with m there.
  const CallChain& At(Timeline& timeline, Machine& m);
  void Clear();
  size_t KnownStarts() const { return known_.size(); }

 private:
  struct Known {
    uint64_t Call = 0;
    std::vector<CallFrame> Frames;  // oldest first
    uint64_t Lost = 0;
    std::optional<uint64_t> RecordedSince;
  };
  void Forget(const Timeline& timeline);
  void Note(uint64_t call, const CallStack& stack, std::optional<uint64_t> since);
  const Known* LatestAtOrBefore(uint64_t call) const;

  std::vector<Known> known_;  // by call
  uint64_t revision_ = 0;
  bool anyRevision_ = false;
  CallChain chain_;
  std::optional<TimelinePoint> chainAt_;  // where chain_ was worked out, in revision_
};

}  // namespace tandra::debug
