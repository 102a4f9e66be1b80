/*
 * Turns the result of a run, step or reverse move into one line of text for the user. The reason
 * in the result picks the sentence; addresses go through Place, which looks up a label for the ROM
 * bank the machine has now, and hits and conditions are fetched from the debugger's stop set by
 * the stop's id. All arguments are only read, and the words mix the result with the present state
 * of both objects, so they should be made before the machine runs on or the stop is edited.
 */
#include "debug/stop_report.h"

#include <cstdio>

#include "debug/disassembler.h"

namespace tandra::debug {

namespace {

std::string Printed(const char* format, int32_t value) {
  // The largest 32-bit value takes eight hex digits, so 16 characters hold any of the formats used
  // below with room to spare.
  char text[16];
  // The cast matches what %X expects; passing a signed value would not.
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

// "0150" or "0150 (Start)".
std::string Place(int32_t address, const Debugger& debugger, const Machine& m) {
  // The mask keeps the number to four digits, while the label lookup gets the address as it came.
  std::string text = Printed("%04X", address & 0xFFFF);
  if (const std::string_view label = LabelAt(debugger.Symbols, address, m.RomBank); !label.empty()) {
    text += " (" + std::string(label) + ")";
  }
  return text;
}

// ", hit 5, when A == 3": the hit a stop with a hit count fired at, and its condition. A stop found
// going back has no hit to name.
std::string HitAndCondition(const DebugResult& result, const Debugger& debugger) {
  const Stop* stop = FindStop(debugger.Stops, result.StopId);
  // A stop taken out of the set since it fired adds nothing to the sentence, and the rest of it
  // still stands.
  if (!stop) return {};
  std::string text;
  // A target of 0 or 1 stops at the first hit just as a plain stop does, so the number is shown
  // from 2 upwards.
  if (stop->Settings.HitTarget > 1 && result.Hits > 0) text += ", hit " + std::to_string(result.Hits);
  if (!stop->Settings.ConditionText.empty()) text += ", when " + stop->Settings.ConditionText;
  return text;
}

}  // namespace

std::string DescribeStop(const DebugResult& result, const Debugger& debugger, const Machine& m) {
  switch (result.Reason) {
    case StopReason::FrameEnded: return {};
    case StopReason::Breakpoint: {
      // No zero padding here, unlike Place: address 0x0150 reads "150", not "0150".
      std::string text = "Break at: " + Printed("%X", result.PC);
      if (const std::string_view label = LabelAt(debugger.Symbols, result.PC, m.RomBank); !label.empty()) {
        text += " (" + std::string(label) + ")";
      }
      return text;
    }
    case StopReason::ListedBreakpoint:
      return "Breakpoint at " + Place(result.PC, debugger, m) + HitAndCondition(result, debugger);
    case StopReason::Watch:
      return "Watched byte " + Place(result.WatchAddress, debugger, m) + " changed from " +
             Printed("%02X", result.WatchBefore) + " to " + Printed("%02X", result.WatchAfter) + "; PC at " +
             Place(result.PC, debugger, m) + HitAndCondition(result, debugger);
    case StopReason::AccessWatch: {
      // The instruction's text is not carried in the result but disassembled again at PC, so the
      // code that made the access must still be mapped in there.
      const Disassembly instruction = Disassemble(m, result.PC, debugger.Symbols);
      return "Watch " + Place(result.WatchAddress, debugger, m) +
             (result.Access == AccessKind::Read ? " read by " : " written by ") + instruction.Text + " at " +
             Place(result.PC, debugger, m) + (result.ByDma ? " (the sprite DMA it starts)" : "") +
             HitAndCondition(result, debugger);
    }
    case StopReason::Stepped: {
      std::string text = "Stopped at " + Place(result.PC, debugger, m);
      if (result.TimeStoodStill) text += "; LY, DIV and STAT stand still under Step Into (Run, Step Out or Run To Line lets time pass)";
      return text;
    }
    case StopReason::NoEarlierHit: return "No earlier hit in the recording; still at " + Place(result.PC, debugger, m);
    case StopReason::Running:
      return "Running, " + std::to_string(result.FrameCalls) + (result.FrameCalls == 1 ? " frame" : " frames") +
             " so far (Pause stops)";
  }
  return {};
}

std::string DescribeEndedGoal(const Goal& goal, const Debugger& debugger, const Machine& m) {
  std::string words;
  switch (goal.What) {
    case Goal::ReachAddress: words = "Stopped running to " + Place(goal.Address, debugger, m); break;
    case Goal::ReturnOver: words = "Stopped the step over"; break;
    case Goal::ReturnOut: words = "Stopped the step out"; break;
    case Goal::None: words = "Stopped"; break;
  }
  // The target, if there was one, is already in the words; this adds where the machine stands now,
  // which is why both addresses can appear in one sentence.
  return words + " at " + Place(m.PC, debugger, m);
}

std::string DescribePlace(const std::string& words, const Debugger& debugger, const Machine& m) {
  return words + " " + Place(m.PC, debugger, m);
}

}  // namespace tandra::debug
