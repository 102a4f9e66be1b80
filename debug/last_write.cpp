#include "debug/last_write.h"

#include <cstdio>

#include "core/frame_loop.h"
#include "core/memory_bus.h"
#include "debug/debugger.h"
#include "debug/disassembler.h"
#include "debug/memory_access.h"

namespace tandra::debug {

namespace {

// Whether the instruction writes the byte, told at once for the instructions most of a search
// meets (plain stores, the CB group, PUSH and RST); nullopt for the others and for any store that
// reaches the DMA register, which copies as well: those are decoded whole.
std::optional<bool> QuickWrites(const Machine& m, int32_t address) {
  int32_t at = 0;
  switch (ReadMem(m, m.PC)) {
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x77:  // LD (HL),r
    case 0x22: case 0x32: case 0x34: case 0x35: case 0x36:  // LD (HL+/-),A, INC/DEC (HL), LD (HL),n
      at = RegHL(m);
      break;
    case 0x02: at = RegBC(m); break;
    case 0x12: at = RegDE(m); break;
    case 0xE0: at = (0xFF00 + ReadMem(m, m.PC + 1)) & 0xFFFF; break;
    case 0xE2: at = (0xFF00 + m.C) & 0xFFFF; break;
    case 0xEA: at = (ReadMem(m, m.PC + 1) + 256 * ReadMem(m, m.PC + 2)) & 0xFFFF; break;
    case 0xCB: {
      // Only the (HL) forms store, and BIT never does.
      const int32_t code = ReadMem(m, m.PC + 1);
      if ((code & 7) != 6 || (code >= 0x40 && code < 0x80)) return false;
      at = RegHL(m);
      break;
    }
    case 0xC5: case 0xD5: case 0xE5: case 0xF5:  // PUSH
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF: {  // RST
      const int32_t low = (m.SP - 2) & 0xFFFF;
      const int32_t high = (m.SP - 1) & 0xFFFF;
      if (low == AddrDMA || high == AddrDMA) return std::nullopt;
      return address == low || address == high;
    }
    default: return std::nullopt;
  }
  if (at == AddrDMA) return std::nullopt;
  return at == address;
}

bool InstructionWrites(const Machine& m, int32_t address) {
  if (const std::optional<bool> quick = QuickWrites(m, address)) return *quick;
  if (!MayWrite(m)) return false;
  for (const MemoryAccess& access : PredictAccesses(m)) {
    if (access.Kind == AccessKind::Write && Touches(access, address, address)) return true;
  }
  return false;
}

// Shown every point in time order, stretch by stretch (timeline_search.h): answers for the
// instruction about to run when it writes the byte, and for the point before when what ran
// between the two (the line work, an outside change, or an instruction nobody decoded a write
// for) left the byte written. The answers the search will take are kept, so that the kind of the
// one it ends on is known.
class WriteFinder {
 public:
  WriteFinder(int32_t address, TimelinePoint limit) : address_(address), limit_(limit) {}

  SearchAnswer operator()(const SearchView& view) {
    const int32_t now = ReadMem(view.State, address_);
    const int32_t ly = ReadMem(view.State, AddrLY);
    std::optional<WriteBy> before;
    if (view.Follows && shown_) {
      if (previousOutside_) {
        if (now != previous_) before = WriteBy::OutsideChange;
      } else if (view.LineWorkBefore && LineWorkWrote(view.State, now, ly)) {
        before = WriteBy::LineWork;
      } else if (now != previous_ && !previousWrites_) {
        before = WriteBy::Instruction;
      }
    }
    const bool writes = !view.OutsideChange && InstructionWrites(view.State, address_);
    SearchAnswer answer = SearchAnswer::No;
    if (writes && view.At < limit_) {
      Take(view.At, WriteBy::Instruction);
      answer = SearchAnswer::ThisPoint;
    } else if (before) {
      Take(previousAt_, *before);
      answer = SearchAnswer::PreviousPoint;
    }
    shown_ = true;
    previous_ = now;
    previousLy_ = ly;
    previousAt_ = view.At;
    previousWrites_ = writes;
    previousOutside_ = view.OutsideChange;
    return answer;
  }

  const std::optional<LastWrite>& Latest() const { return latest_; }

 private:
  // What the line work between the point shown last and this one wrote, told from the state
  // after it (it changes none of LCDC, IE, IME, LYC and STAT's bit 6, which decide its writes):
  // STAT at every line start; at a line end, which always moves LY, DIV and LY, IF when it
  // requests an interrupt, and the stack when V-blank is taken there. Anything else it changed
  // (nothing, as the frame loop stands) counts too.
  bool LineWorkWrote(const Machine& s, int32_t now, int32_t ly) const {
    if (address_ == AddrSTAT) return true;
    if (ly == previousLy_) return false;  // a line start only: a frame call after one stopped early
    if (address_ == AddrLY || address_ == AddrDIV) return true;
    const bool lcd = LcdIsOn(s);
    const int32_t enabled = ReadMem(s, AddrIE);
    const bool vblank = ly == 144 && lcd && (enabled & 1);
    if (address_ == AddrIF) {
      if (vblank || (ly == ReadMem(s, AddrLYC) && (ReadMem(s, AddrSTAT) & 0x40) && lcd && (enabled & 2))) return true;
    }
    if (vblank && s.IME && (address_ == s.SP || address_ == ((s.SP + 1) & 0xFFFF))) return true;
    return now != previous_ && !previousWrites_;
  }
  // Answers of a stretch searched earlier lie after those of the stretches searched later, and
  // within a stretch they come in time order: the newest one taken is the search's answer.
  void Take(TimelinePoint at, WriteBy by) {
    if (!latest_ || latest_->At < at) latest_ = LastWrite{address_, by, at};
  }

  int32_t address_;
  TimelinePoint limit_;
  bool shown_ = false;
  int32_t previous_ = 0;
  int32_t previousLy_ = 0;
  TimelinePoint previousAt_;
  bool previousWrites_ = false;
  bool previousOutside_ = false;
  std::optional<LastWrite> latest_;
};

std::string Hex4(int32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
}

std::string Place(int32_t address, const Debugger& debugger, const Machine& m) {
  std::string text = Hex4(address);
  if (const std::string_view label = LabelAt(debugger.Symbols, address, m.RomBank); !label.empty()) {
    text += " (" + std::string(label) + ")";
  }
  return text;
}

}  // namespace

struct LastWriteSearch::State {
  State(int32_t address, TimelinePoint limit) : finder(address, limit) {}
  WriteFinder finder;
  BackSearch search;
  SearchProgress last = SearchProgress::NotYet;  // once done, what every later Continue gives
};

LastWriteSearch::LastWriteSearch(const Timeline& timeline, int32_t address)
    : state_(std::make_unique<State>(address & 0xFFFF, timeline.Position())), address_(address & 0xFFFF) {}

LastWriteSearch::~LastWriteSearch() = default;
LastWriteSearch::LastWriteSearch(LastWriteSearch&&) noexcept = default;
LastWriteSearch& LastWriteSearch::operator=(LastWriteSearch&&) noexcept = default;

const BackSearch& LastWriteSearch::Progress() const { return state_->search; }

void LastWriteSearch::End(Timeline& timeline) {
  timeline.EndSearch(state_->search);
  if (state_->last == SearchProgress::NotYet) state_->last = SearchProgress::Abandoned;
}

SearchProgress LastWriteSearch::Continue(Timeline& timeline, Machine& m, std::chrono::steady_clock::duration budget) {
  if (state_->last != SearchProgress::NotYet) return state_->last;
  const SearchProgress progress = timeline.SearchBackFor(m, state_->search, state_->finder, budget);
  state_->last = progress;
  if (progress != SearchProgress::Found) return progress;
  result_ = state_->finder.Latest();
  // The search's answer is the newest one given; should the two ever part, the machine's place wins.
  if (!result_ || result_->At != timeline.Position()) result_ = LastWrite{address_, WriteBy::Instruction, timeline.Position()};
  return progress;
}

std::optional<LastWrite> GoToLastWrite(Timeline& timeline, Machine& m, int32_t address) {
  LastWriteSearch search(timeline, address);
  (void)search.Continue(timeline, m, std::chrono::steady_clock::duration::max());
  return search.Result();
}

namespace {

// Whether the instruction at PC writes the byte through the sprite DMA copy it starts, not itself.
bool WrittenByDma(const Machine& m, int32_t address) {
  for (const MemoryAccess& access : PredictAccesses(m)) {
    if (access.Kind == AccessKind::Write && Touches(access, address, address)) return access.Length > 1;
  }
  return false;
}

}  // namespace

std::string DescribeLastWrite(const std::optional<LastWrite>& found, int32_t address, const Debugger& debugger,
                              const Machine& m) {
  const std::string byte = Place(address, debugger, m);
  if (!found) {
    return byte + (debugger.Recorded.AtEnd() ? " was not written this session" : " was not written before this point");
  }
  switch (found->By) {
    case WriteBy::Instruction:
      return "Last write to " + byte + ": " + Disassemble(m, m.PC, debugger.Symbols).Text + " at " +
             Place(m.PC, debugger, m) + (WrittenByDma(m, address) ? " (the sprite DMA it starts)" : "");
    case WriteBy::LineWork: return "Last write to " + byte + ": the line end after " + Place(m.PC, debugger, m);
    case WriteBy::OutsideChange:
      return "Last write to " + byte + ": a change from outside (an edit, a reset or a loaded state), before " +
             Place(m.PC, debugger, m);
  }
  return {};
}

}  // namespace tandra::debug
