// The searches back, Reverse Continue and Last Write, in slices at the front end's ticks: after
// an hour of play a search can take seconds, which a window must not spend frozen.

#include <algorithm>

#include "debug/stop_report.h"
#include "session/session.h"
#include "session/status_words.h"

namespace tandra::session {

void Session::ReverseContinue() {
  if (Busy() || !powered_) return;
  Enter(RunMode::Paused);
  reverseSearch_.emplace(debugger_, machine_);
  Enter(RunMode::SearchingBack);
  SearchBackSlice();
}

void Session::LastWrite(int32_t address) {
  if (Busy() || !powered_) return;
  Enter(RunMode::Paused);
  debug::Cancel(debugger_);
  writeSearch_.emplace(debugger_.Recorded, address);
  Enter(RunMode::SearchingBack);
  SearchBackSlice();
}

void Session::SearchBackSlice() {
  const debug::SearchProgress progress = reverseSearch_ ? reverseSearch_->Continue(debugger_, machine_, options_.SliceTime)
                                                        : writeSearch_->Continue(debugger_.Recorded, machine_, options_.SliceTime);
  if (progress == debug::SearchProgress::NotYet) {
    const debug::BackSearch& at = reverseSearch_ ? reverseSearch_->Progress() : writeSearch_->Progress();
    const uint64_t oldest = debugger_.Recorded.Oldest().Call;
    const uint64_t whole = at.Limit.Call > oldest ? at.Limit.Call - oldest : 1;
    const uint64_t searched = at.Limit.Call - std::max(at.StopAt.Call, oldest);
    Tell(SearchingWords(searched, whole));
    return;
  }
  if (progress == debug::SearchProgress::Abandoned) {
    // The recording changed meanwhile by a way that did not end the search.
    EndSearchBack("Stopped searching back: the recording changed; at");
    events_.StateChanged(true);
    return;
  }
  if (reverseSearch_) {
    const debug::DebugResult result = reverseSearch_->Result();
    reverseSearch_.reset();
    Enter(RunMode::Paused);
    RedrawScreen();
    Tell(debug::DescribeStop(result, debugger_, machine_));
  } else {
    const std::optional<debug::LastWrite> found = writeSearch_->Result();
    const int32_t address = writeSearch_->Address();
    writeSearch_.reset();
    Enter(RunMode::Paused);
    if (found) RedrawScreen();
    Tell(debug::DescribeLastWrite(found, address, debugger_, machine_));
  }
  events_.StateChanged(true);
}

bool Session::EndSearchBack(const char* words) {
  if (!SearchingBack()) return false;
  Enter(RunMode::Paused);
  if (words) TellPlace(words);
  return true;
}

}  // namespace tandra::session
