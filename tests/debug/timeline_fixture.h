#pragma once
// A session recorded on the timeline, as the program records it (the plain frame loop), and run
// beside it on the observed loop, which keeps the hash of the state before every instruction,
// numbered as the timeline counts its points.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "debug/timeline.h"
#include "tests/debug/debug_fixture.h"

namespace tandra::debug::testing {

using tandra::testing::StateHash;
using tandra::testing::StateKey;

struct Recording {
  Timeline timeline;
  Machine m;
  Machine reference;         // runs each call on the observed loop, from the state m begins it with
  files::MachineState lastEnd;  // the state the last call left
  std::vector<std::optional<StateKey>> before;  // by point, from the start of the timeline
  // Hashing all of Ram before every instruction of hundreds of frames would take minutes; a long
  // run hashes the first instruction of each call and every Stride-th, and leaves none elsewhere.
  uint64_t Stride = 1;

  explicit Recording(Machine start, TimelineLimits limits = {})
      : timeline(limits), m(start), reference(std::move(start)) {
    timeline.Start(m);
    files::CopyState(m, lastEnd);
  }

  // One call at the end of the timeline.
  void Run(bool singleStep) {
    static_cast<MachineFields&>(reference) = m;
    reference.Ram = m.Ram;
    const size_t callsBefore = timeline.Calls().size();
    const size_t callStart = before.size();
    RunCpuObserved(reference, singleStep, [&](const Machine& state) {
      const bool wanted = before.size() == callStart || before.size() % Stride == 0;
      before.push_back(wanted ? std::optional(StateHash(state)) : std::nullopt);
    });
    timeline.Run(m, singleStep);
    EXPECT_EQ(StateHash(m), StateHash(reference)) << "the plain loop and the observed loop differ";
    // A change the timeline noticed on its own is a point of its own, before the call's.
    const auto& calls = timeline.Calls();
    if (calls.size() == callsBefore + 2 && calls[callsBefore].What == CallKind::Change) {
      Machine previous = reference;
      files::RestoreState(previous, lastEnd);
      SetInputs(previous, calls[callsBefore].Inputs);
      before.insert(before.begin() + static_cast<ptrdiff_t>(callStart), StateHash(previous));
    }
    files::CopyState(m, lastEnd);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Run(false);
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) Run(true);
  }
  // A change from outside, told to the timeline: the state before it is a point of its own.
  void Change(const std::function<void(Machine&)>& edit) {
    before.push_back(StateHash(m));
    edit(m);
    timeline.RecordChange(m);
    files::CopyState(m, lastEnd);
  }

  // Goes to the point with that number and tells whether the state is the one recorded.
  ::testing::AssertionResult MatchesAt(uint64_t index) {
    const TimelinePoint point = timeline.PointAt(m, index);
    if (!timeline.GoTo(m, point)) return ::testing::AssertionFailure() << "cannot go to " << index;
    if (!before[index]) return ::testing::AssertionFailure() << "no hash kept for " << index;
    if (StateHash(m) != *before[index]) return ::testing::AssertionFailure() << "state differs at " << index;
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult MatchesHere() {
    const uint64_t index = timeline.InstructionsBefore(m, timeline.Position());
    if (index >= before.size() || !before[index]) return ::testing::AssertionFailure() << "no hash kept for " << index;
    if (StateHash(m) != *before[index]) return ::testing::AssertionFailure() << "state differs at " << index;
    return ::testing::AssertionSuccess();
  }
};

// Points worth looking at: the first and last instructions of every call, the instructions
// around each line end of the first frames, a stride through everything, and random ones.
inline std::vector<uint64_t> ChosenPoints(Recording& r, uint32_t seed) {
  std::vector<uint64_t> points;
  uint64_t index = 0;
  for (uint64_t call = 0; call < r.timeline.Calls().size(); ++call) {
    const int32_t count = r.timeline.InstructionsOf(r.m, call);
    for (int32_t k : {0, 1, 2, count - 2, count - 1}) {
      if (k >= 0 && k < count) points.push_back(index + static_cast<uint64_t>(k));
    }
    index += static_cast<uint64_t>(count);
  }
  for (uint64_t line = 55; line < 20 * 56 && line < r.before.size(); line += 56) {
    points.push_back(line);
    if (line + 1 < r.before.size()) points.push_back(line + 1);
  }
  for (uint64_t i = 0; i < r.before.size(); i += 997) points.push_back(i);
  std::mt19937 random(seed);
  for (int i = 0; i < 300; ++i) points.push_back(random() % r.before.size());
  std::erase_if(points, [&](uint64_t i) { return !r.before[i]; });
  return points;
}

inline void ExpectEveryChosenPointRestored(Recording& r, uint32_t seed) {
  ASSERT_EQ(r.timeline.InstructionsKept(r.m), r.before.size());
  int checked = 0;
  for (uint64_t index : ChosenPoints(r, seed)) {
    EXPECT_TRUE(r.MatchesAt(index));
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

}  // namespace tandra::debug::testing
