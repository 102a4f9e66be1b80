#pragma once
// The session timeline: every call of the machine since the cartridge started, so that any
// moment of the session can be gone back to exactly.
//
// What it keeps. One record per call (a frame call, a single step, a frame call the debugger
// ended after N instructions, or a change made from outside) with the joypad and BreakAddress it
// found, and keyframes: the whole machine state but the cartridge, as it was before some calls.
// The machine is deterministic and the joypad only changes between calls, so the state before
// instruction k of call j is rebuilt by restoring the nearest keyframe at or before j, running the
// calls from there again on the plain frame loop, and running call j on the observed loop up to
// instruction k.
//
// Keyframes. One before a frame call once KeyframeFrames frame calls have passed since the last
// and the calls since have done KeyframeWork of work (the instructions they ran one by one, and
// FrameCallWork for each frame call), and one after StepsPerKeyframe single
// steps without one; those of the last RecentFrames frame calls stay whole, older ones are
// thinned to one every OldKeyframeFrames frame calls and OldKeyframeWork of work, and packed
// (ram_packing.h) in a chain of XORs against the one before, a whole one every PackedPerBase. A
// rebuild so runs at most the work between two keyframes again, however much of their frames
// the games spend waiting. The spacing counts the machine's work and never the host's clock: a
// session gives the same keyframes on any machine under any load. The timeline's start and every
// outside change keep theirs for good: nothing else can give those states back.
// Frames are recorded on the plain loop, which does not count instructions: a whole frame call's
// count is learned when a move, a search or a query first needs it, by running that call once
// more on the observed loop.
//
// Points. A TimelinePoint is before instruction Instruction of call Call, as the observed loop's
// observer sees it (the first point of a frame call is after its first line began); End() is
// after the last call. An outside change (a reset, an edited byte, a loaded state: RecordChange) is a point of
// its own, before the change, so that a step back from after it gives the state before it; moves
// and counts take it as one instruction.
//
// Running from the past. While the machine stands at an earlier point, running it plays the
// recording on (the observer, if any, sees every point and may stop it): a step moves one point
// on, a frame call plays the recorded calls until one that was a whole frame call has ended.
// Nothing of the recording is lost while nothing differs. What differs: a joypad or breakpoint
// address set in the past, which takes effect at the next call start the recording reaches with
// other inputs; and a change from outside (told by RecordChange, or found by the comparison with
// the state the timeline left there). Then the recorded future after that point is dropped
// (DroppedByLastCall says how many instructions), and the machine goes on recording from there.
//
// Changes at the end are found too when nobody tells: a field of the machine that is not the
// state the last call left (a reset, an edited register), and after a single step its Ram. An
// edit of Ram before a frame call at the end must be told with RecordChange: comparing all of Ram
// before every frame would cost more than recording does.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/frame_loop_observed.h"
#include "core/result.h"
#include "debug/call_list.h"
#include "debug/ram_packing.h"
#include "debug/replay_call.h"
#include "files/machine_state.h"

namespace tandra::debug {

struct TimelineLimits {
  // A call's work, counted in instructions: those it ran one by one, and for a frame call
  // FrameCallWork more for the rest of it (its 155 line ends, the waits the plain loop skips),
  // which takes a game that waits out its frames about as long as that many instructions.
  int32_t FrameCallWork = 2000;
  // A keyframe at most every KeyframeFrames frame calls, and only once the calls since the last
  // have done KeyframeWork of work: about a millisecond of frames on the plain loop. A keyframe
  // costs a few microseconds, so a game that waits out its frames gets one every few hundred
  // frame calls, where it stays a small part of their time, a busy one every hundred or so, and
  // a rebuild runs about a millisecond of frames again at most.
  int32_t KeyframeFrames = 30;
  uint64_t KeyframeWork = 1'000'000;
  int32_t StepsPerKeyframe = 4096;  // and one after this many single steps without one
  uint64_t RecentFrames = 1800;     // the keyframes of the last minute of play all stay whole
  // Older ones are thinned to one every OldKeyframeFrames frame calls and OldKeyframeWork of
  // work, and packed.
  int32_t OldKeyframeFrames = 300;
  uint64_t OldKeyframeWork = 5'000'000;
  int32_t PackedPerBase = 16;       // a packed keyframe packed against zeros, then this many XOR chains
  size_t CachedStarts = 8;          // states at call starts kept from the last rebuilds
};

struct TimelinePoint {
  uint64_t Call = 0;        // counted from the start of the timeline
  int32_t Instruction = 0;  // before this instruction of the call; 0 is before its first
  auto operator<=>(const TimelinePoint&) const = default;
};

// Where a backward search that runs in slices (Timeline::SearchBackFor) stands between them.
enum class SearchProgress : uint8_t {
  Found,      // the machine was moved to the point found
  NotFound,   // searched back to the oldest point: nothing; the machine is left alone
  NotYet,     // more to search; the machine is left alone
  Abandoned,  // the recording changed or moved since the search began; the machine is left alone
};

struct BackSearch {
  bool Begun = false;
  bool Done = false;
  TimelinePoint Limit;   // the point the search began at: it looks before it
  TimelinePoint StopAt;  // the next stretch to search ends here
  size_t Keyframe = 0;   // and begins at this keyframe
  uint64_t KeyframeCall = 0;  // that keyframe's call, to notice keyframes thinned meanwhile
  uint64_t Revision = 0;
  // A long stretch is searched in blocks, newest first, one a turn: how many (0 before the
  // stretch is prepared, 1 for a stretch searched whole), the next to search plus one, and
  // which preparation of the timeline's blocks they are.
  size_t Blocks = 0;
  size_t NextBlock = 0;
  uint64_t BlocksOwner = 0;
};

class Timeline {
 public:
  explicit Timeline(TimelineLimits limits = {}) : limits_(limits) {}
  const TimelineLimits& Limits() const { return limits_; }

  // Starts over from the machine's state: at a cartridge start. A call on a machine holding
  // another cartridge than the one recorded starts it over too.
  void Start(const Machine& m);
  // Forgets everything; the next call starts over.
  void Clear();
  bool Started() const { return started_; }

  // Runs one call of the machine and records it: the plain frame loop without an observer (or
  // a single step), RunCpuObserved with one. From an earlier point, plays the recording on (see
  // above).
  template <class Observer>
  FrameResult Run(Machine& m, bool singleStep, Observer&& observe);
  FrameResult Run(Machine& m, bool singleStep) { return Run(m, singleStep, NoObserver{}); }

  // The machine was changed from outside where it stands: the change becomes a point of its own
  // and a keyframe holds the state after it; a recorded future after the point is dropped.
  void RecordChange(Machine& m);

  TimelinePoint Position() const { return atEnd_ ? End() : position_; }
  TimelinePoint End() const { return {calls_.size(), 0}; }
  // The earliest point that can be gone back to; End() when nothing was recorded.
  TimelinePoint Oldest() const;
  bool AtEnd() const { return atEnd_; }

  // Each moves the machine to the new point and returns true, or returns false and leaves the
  // machine alone when there is nowhere to go.
  // One instruction back or forward; calls that ran no instruction are passed over.
  [[nodiscard]] bool StepBack(Machine& m);
  [[nodiscard]] bool StepForward(Machine& m);
  // To the start of the latest frame call that began before the current point; forward, to the
  // start of the next frame call, or to the end when there is none.
  [[nodiscard]] bool FrameBack(Machine& m);
  [[nodiscard]] bool FrameForward(Machine& m);
  // Back by a number of instructions at once, across calls.
  [[nodiscard]] bool MoveBack(Machine& m, uint64_t instructions);
  // To a point between Oldest() and End(); false for any other.
  [[nodiscard]] bool GoTo(Machine& m, TimelinePoint point);

  // Back to the most recent point before the current one at which the predicate holds, leaving
  // the machine there as a step back does; false, with the machine left alone, when there is
  // none. See timeline_search.h for what the predicate is shown.
  template <class Predicate>
  [[nodiscard]] bool SearchBack(Machine& m, Predicate&& predicate);
  // The same search in slices: each call searches keyframe stretches (a long one a block at a
  // time), newest first, at least one and then on until budget has passed, and keeps where it
  // stands in search; the predicate, which keeps its own state between the calls, is shown
  // exactly what SearchBack shows it. The machine is moved only when found. A search begins
  // with a fresh BackSearch; one whose recording changed or moved meanwhile (a call run, a move,
  // a start over) is abandoned.
  template <class Predicate>
  [[nodiscard]] SearchProgress SearchBackFor(Machine& m, BackSearch& search, Predicate& predicate,
                                             std::chrono::steady_clock::duration budget);
  // Ends a search in slices before it is done, letting go of what it held.
  void EndSearch(BackSearch& search);

  // Shows the observer every point from the start of call from (at most the current point's call)
  // up to and including the current point, in time order, as a search shows them (SearchView),
  // on the timeline's own machine with m's cartridge lent: m is left as it is. False, showing
  // nothing, when the timeline holds no recording of m's cartridge.
  template <class Observer>
  bool ShowPoints(Machine& m, uint64_t from, Observer&& observe);

  // What was recorded again. Every start over and every drop of the recorded future makes a new
  // revision; a reader that keeps something per call start asks which of those calls still start
  // from the same state since the revision it saw: a start over keeps none, a drop at a point
  // keeps the calls up to the point's own.
  uint64_t Revision() const { return revision_; }
  uint64_t CallStartsKeptSince(uint64_t revision) const;

  // Counting: instructions between Oldest() and the point, the point that many instructions
  // after Oldest() (End() past the last), and all of them. These may learn frame calls' counts,
  // running them on a machine of the timeline's own with m's cartridge lent: m is left as it is.
  uint64_t InstructionsBefore(Machine& m, TimelinePoint point);
  TimelinePoint PointAt(Machine& m, uint64_t index);
  uint64_t InstructionsKept(Machine& m) { return InstructionsBefore(m, End()); }
  int32_t InstructionsOf(Machine& m, uint64_t call);

  const CallList& Calls() const { return calls_; }
  uint64_t FrameCallsKept() const { return frames_; }
  size_t StepCallsKept() const { return steps_; }
  size_t KeyframesKept() const { return keyframes_.size(); }
  // The calls the keyframes stand before, oldest first.
  std::vector<uint64_t> KeyframeCalls() const;
  // Everything the timeline holds on to, in bytes.
  size_t MemoryBytes() const;
  // Instructions of the recorded future the last call or change dropped; 0 when none was.
  uint64_t DroppedByLastCall() const { return dropped_; }

  // --- Replays -------------------------------------------------------------------------------
  // The stretch of the session that its calls alone give back: from the timeline's start, or
  // from the state the latest outside change left, to the end. ReplayFirstCall is the first call
  // of it, and ReplayStart the state before that call (debug/timeline_replay.h makes a replay of
  // them).
  uint64_t ReplayFirstCall() const;
  files::MachineState ReplayStart() const;
  // Takes the place of this timeline with one built afresh (a replay played into it): a start
  // over, as readers that keep something per call start see it.
  void Adopt(Timeline&& built);

 private:
  struct Keyframe {
    uint64_t Call = 0;   // the state before this call
    uint64_t Frame = 0;  // frame calls recorded before it
    bool Kept = false;   // the start's or an outside change's: never thinned
    bool ForSteps = false;  // taken after a long run of single steps: not thinned either
    bool Base = false;   // packed against zeros rather than the packed keyframe before
    uint64_t Work = 0;   // the work of the calls before it (see TimelineLimits)
    MachineFields Fields;
    std::unique_ptr<RamImage> Whole;  // while recent
    std::vector<uint8_t> Packed;      // once old
  };
  struct CachedStart {
    uint64_t Call = 0;
    uint64_t Used = 0;
    files::MachineState State;
  };
  // The timeline's own machine borrows the cartridge of the machine recorded while it counts or
  // searches: swapping the tables costs nothing, and the lender is not used meanwhile.
  class CartridgeLoan {
   public:
    CartridgeLoan(Machine& lender, Machine& borrower) : lender_(lender), borrower_(borrower) {
      std::swap(lender_.RomBanks, borrower_.RomBanks);
    }
    ~CartridgeLoan() { std::swap(lender_.RomBanks, borrower_.RomBanks); }
    CartridgeLoan(const CartridgeLoan&) = delete;
    CartridgeLoan& operator=(const CartridgeLoan&) = delete;

   private:
    Machine& lender_;
    Machine& borrower_;
  };

  bool BelongsTo(const Machine& m) const;
  // Recording at the end.
  template <class Observer>
  FrameResult Record(Machine& m, bool singleStep, Observer& observe);
  // The fast ways are in timeline_run.h, since they run at every frame.
  void BeginRecordedCall(const Machine& m, bool singleStep);
  // ran: the instructions the call ran one by one; on the plain loop, a whole frame's less those
  // it counted as run at once (FrameResult::Waited), since it counts no others.
  void EndRecordedCall(const Machine& m, CallKind what, int32_t instructions, int32_t ran);
  void EndRecordedStep(const Machine& m, int32_t instructions);
  void NoticeChangesAtEnd(Machine& m);
  void NoticeChangesAtEnd(Machine& m, bool fieldsChanged);
  void AppendChange(const Machine& m);
  // Playing the recording on from the past.
  template <class Observer>
  FrameResult Playback(Machine& m, bool singleStep, Observer& observe);
  // Whether the machine still stands where a move left it, but for its inputs.
  bool StillPlaced(const Machine& m) const;
  void Placed(const Machine& m);
  void ArriveAtEnd(Machine& m, bool userInputs, const CallInputs& user);
  // The machine stands at the end of call - 1: makes it the start of call (its inputs set), or the end.
  void EnterCall(Machine& m, uint64_t call);
  static void BeginFrameCall(Machine& m);
  // Moves the machine one point on along the recording (to the end after the last).
  void AdvanceOnePoint(Machine& m);
  TimelinePoint NextPoint(Machine& m, TimelinePoint point);
  // Drops the recording after the current point and makes that point the end.
  void DropAfterPosition(Machine& m);
  template <class Observer>
  FrameResult DivergeAndRecord(Machine& m, bool singleStep, Observer& observe, const CallInputs& user);

  // Keyframes.
  void TakeKeyframe(const Machine& m, bool kept, bool forSteps);
  void AgeKeyframes();
  void Pack(Keyframe& keyframe);
  // The index of the latest keyframe at or before the call (the first is at call 0).
  size_t KeyframeAtOrBefore(uint64_t call) const;
  void RestoreKeyframe(Machine& target, size_t index);
  void UnpackChain(size_t index, RamImage& image) const;
  void RefreshLastPacked();

  // Rebuilding.
  void RestoreCallStart(Machine& target, uint64_t call);
  FrameResult ReplayWhole(Machine& target, uint64_t call);
  void RunCallUpTo(Machine& target, uint64_t call, int32_t stopAt);
  void Rebuild(Machine& target, TimelinePoint point);
  void Cache(uint64_t call, const Machine& state);
  size_t PrepareStretch(size_t keyframe, TimelinePoint stopAt);
  template <class Predicate>
  std::optional<TimelinePoint> SearchBlock(size_t block, size_t blocks, TimelinePoint stopAt, TimelinePoint limit,
                                           Predicate& predicate);
  template <class Predicate>
  std::optional<TimelinePoint> ScanFrom(uint64_t first, TimelinePoint stopAt, TimelinePoint limit, Predicate& predicate);
  // Learns the counts of the calls in [from, to) that are not known yet.
  void LearnCounts(Machine& m, uint64_t from, uint64_t to);
  bool IsPosition(Machine& m, TimelinePoint point);
  int32_t CountKnownOrLearned(Machine& m, uint64_t call);
  Machine& Scratch();
  static bool IsFrameCall(CallKind kind) { return kind == CallKind::Frame || kind == CallKind::PartialFrame; }
  bool IsFrameCall(uint64_t call) const { return IsFrameCall(calls_.Kind(call)); }

  TimelineLimits limits_;
  bool started_ = false;
  // The cartridge the records belong to, to notice a load nobody told about.
  const MachineByte* romData_ = nullptr;
  size_t romEntries_ = 0;

  CallList calls_;
  uint64_t frames_ = 0;  // frame calls (whole or partial) among them
  size_t steps_ = 0;
  int32_t stepsSinceKeyframe_ = 0;
  int32_t framesUntilKeyframe_ = 0;  // frame calls that must pass before the next keyframe
  uint64_t work_ = 0;  // the work of the recorded calls (after a drop, at most that)

  std::vector<Keyframe> keyframes_;  // by call; the packed ones first, then the whole ones
  size_t firstWhole_ = 0;            // the oldest keyframe kept whole
  std::vector<std::unique_ptr<RamImage>> spareImages_;
  std::unique_ptr<RamImage> lastPacked_;  // the Ram of the newest packed keyframe, the next one's reference
  bool lastPackedValid_ = false;
  std::unique_ptr<RamImage> unpacked_;  // where a chain is unpacked
  std::vector<uint8_t> packing_;        // where a keyframe is packed, before it is copied to its size

  std::vector<CachedStart> cache_;
  uint64_t cacheClock_ = 0;
  std::vector<CachedStart> searchBlocks_;  // a long stretch's block starts, while a search runs
  uint64_t searchBlocksOwner_ = 0;         // counts the preparations of searchBlocks_

  bool atEnd_ = true;
  TimelinePoint position_;
  files::MachineState present_;   // the state at the end, kept while the machine is in the past
  files::MachineState placed_;    // the state a move or a playback left the machine in
  CallInputs placedInputs_;   // the inputs the timeline put into the machine there
  MachineFields endFields_;   // the fields the last call at the end left
  files::MachineState endState_;  // after a single step at the end (or a start or change): the state it left
  bool endStateValid_ = false;

  std::unique_ptr<Machine> scratch_;  // for counting and searching
  uint64_t dropped_ = 0;
  uint64_t revision_ = 0;
  uint64_t startRevision_ = 0;  // the revision of the last start over
  struct Drop {
    uint64_t Revision;
    uint64_t KeptStarts;
  };
  std::vector<Drop> drops_;  // since the last start over, one for each user's change of the past
};

}  // namespace tandra::debug

#include "debug/timeline_run.h"
#include "debug/timeline_search.h"
