/*
 * Stores calls in chunks of 4096 kinds, adding a table of counts to a chunk only when needed, and
 * inputs as runs that start where they change. Append is the slow way behind push_back, and
 * Truncate cuts all three records to the same length.
 */
#include "debug/call_list.h"

#include <algorithm>

namespace tandra::debug {

// Finds the last run starting at or before the call: with runs at 0 and 10, call 7 gets the first.
const CallInputs& CallList::Inputs(uint64_t call) const {
  const auto after = std::upper_bound(inputs_.begin(), inputs_.end(), call,
                                      [](uint64_t c, const InputsFrom& from) { return c < from.Call; });
  return (after - 1)->Inputs;
}

int32_t CallList::Instructions(uint64_t call) const {
  const Chunk& chunk = *chunks_[call / ChunkCalls];
  return chunk.Counts ? (*chunk.Counts)[call % ChunkCalls] : CountOf(chunk.Kinds[call % ChunkCalls]);
}

void CallList::SetInstructions(uint64_t call, int32_t count) {
  Chunk& chunk = *chunks_[call / ChunkCalls];
  const uint64_t at = call % ChunkCalls;
  if (!chunk.Counts) {
    if (count == CountOf(chunk.Kinds[at])) return;
    chunk.Counts = std::make_unique_for_overwrite<std::array<int32_t, ChunkCalls>>();
    for (uint64_t i = 0; i < ChunkCalls; ++i) (*chunk.Counts)[i] = CountOf(chunk.Kinds[i]);
  }
  (*chunk.Counts)[at] = count;
}

void CallList::Append(const TimelineCall& call) {
  if (size_ % ChunkCalls == 0 && size_ / ChunkCalls == chunks_.size()) {
    chunks_.push_back(std::make_unique<Chunk>());
  }
  const uint64_t at = size_++;
  // The kind goes in first because SetInstructions compares the count with it.
  SetKind(at, call.What);
  if (chunks_[at / ChunkCalls]->Counts || call.Instructions != CountOf(call.What)) SetInstructions(at, call.Instructions);
  if (inputs_.empty() || !(inputs_.back().Inputs == call.Inputs)) inputs_.push_back({at, call.Inputs});
  lastInputs_ = call.Inputs;
}

void CallList::Truncate(uint64_t count) {
  if (count >= size_) return;
  size_ = count;
  // Rounds up, so 4097 calls keep two chunks.
  chunks_.resize((size_ + ChunkCalls - 1) / ChunkCalls);
  while (!inputs_.empty() && inputs_.back().Call >= size_) inputs_.pop_back();
  // An emptied list keeps the old lastInputs_, which does no harm: call 0 goes through Append,
  // which starts a run when there is none.
  if (!inputs_.empty()) lastInputs_ = inputs_.back().Inputs;
}

size_t CallList::MemoryBytes() const {
  size_t bytes = chunks_.capacity() * sizeof(chunks_[0]) + inputs_.capacity() * sizeof(InputsFrom);
  for (const auto& chunk : chunks_) bytes += sizeof(Chunk) + (chunk->Counts ? sizeof(*chunk->Counts) : 0);
  return bytes;
}

}  // namespace tandra::debug
