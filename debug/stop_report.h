#pragma once
// The words for a stop, as the debugger window (or, with it closed, the message box) shows them.

#include <string>

#include "core/machine.h"
#include "debug/debugger.h"

namespace tandra::debug {

// "Break at: 150" for the machine's breakpoint, in the words of the break report box, with the
// label in brackets when there is one; a sentence for the other stops ("Watch C012 written by
// LD (HL),A at 0234", followed by ", hit 5" and ", when A == 3" for a stop with a hit count and
// a condition, the hit left out when a reverse continue found it); "" for a frame that simply
// ended.
std::string DescribeStop(const DebugResult& result, const Debugger& debugger, const Machine& m);

// What a step over, step out or run to still going was, ended where the machine stands: "Stopped
// running to 0150 (Start) at 0234", "Stopped the step over at 0234", "Stopped the step out at 0234".
std::string DescribeEndedGoal(const Goal& goal, const Debugger& debugger, const Machine& m);

// Where a move left the machine: the words, then PC as "0150" or "0150 (Start)", as in
// "Stepped back to 0150 (Start)".
std::string DescribePlace(const std::string& words, const Debugger& debugger, const Machine& m);

}  // namespace tandra::debug
