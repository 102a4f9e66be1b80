// The searches back of the debugger window, Reverse Continue and Last Write, in slices on the
// frame timer's ticks: after an hour of play a search can take seconds, which the window must
// not spend frozen.

#include <chrono>

#include "debug/stop_report.h"
#include "shell/emulator_host.h"
#include "shell/frame_pacer.h"

namespace tandra {

void EmulatorHost::ReverseContinue() {
  if (BreakReportOpen || !Powered) return;
  EndSearchBack();
  Timer.SetEnabled(false);
  ReverseSearch.emplace(Debugger_, Machine_);
  SearchBackSlice();
}

void EmulatorHost::LastWrite(int32_t address) {
  if (BreakReportOpen || !Powered) return;
  EndSearchBack();
  Timer.SetEnabled(false);
  debug::Cancel(Debugger_);
  FollowPlayer = false;
  WriteSearch.emplace(Debugger_.Recorded, address);
  SearchBackSlice();
}

void EmulatorHost::SearchBackSlice() {
  const auto budget = std::chrono::milliseconds(SliceMilliseconds);
  const debug::SearchProgress progress = ReverseSearch ? ReverseSearch->Continue(Debugger_, Machine_, budget)
                                                       : WriteSearch->Continue(Debugger_.Recorded, Machine_, budget);
  if (progress == debug::SearchProgress::NotYet) {
    Timer.SetEnabled(true);
    const debug::BackSearch& at = ReverseSearch ? ReverseSearch->Progress() : WriteSearch->Progress();
    const uint64_t oldest = Debugger_.Recorded.Oldest().Call;
    const uint64_t whole = at.Limit.Call > oldest ? at.Limit.Call - oldest : 1;
    const uint64_t searched = at.Limit.Call - std::max(at.StopAt.Call, oldest);
    Tell(QStringLiteral("Running, searching back: %1% of the recording searched").arg(searched * 100 / whole));
    return;
  }
  if (progress == debug::SearchProgress::Abandoned) {
    // The recording changed meanwhile by a way that did not end the search (a replay opened).
    EndSearchBack("Stopped searching back: the recording changed; at");
    emit StateChanged(true);
    return;
  }
  Timer.SetEnabled(false);
  if (ReverseSearch) {
    const debug::DebugResult result = ReverseSearch->Result();
    ReverseSearch.reset();
    RedrawScreen();
    Tell(Words(result, 0));
  } else {
    const std::optional<debug::LastWrite> found = WriteSearch->Result();
    const int32_t address = WriteSearch->Address();
    WriteSearch.reset();
    if (found) RedrawScreen();
    Tell(QString::fromStdString(debug::DescribeLastWrite(found, address, Debugger_, Machine_)));
  }
  emit StateChanged(true);
}

bool EmulatorHost::EndSearchBack(const char* words) {
  if (!SearchingBack()) return false;
  if (ReverseSearch) ReverseSearch->End(Debugger_);
  if (WriteSearch) WriteSearch->End(Debugger_.Recorded);
  ReverseSearch.reset();
  WriteSearch.reset();
  Timer.SetEnabled(false);
  if (words) TellPlace(words);
  return true;
}

}  // namespace tandra
