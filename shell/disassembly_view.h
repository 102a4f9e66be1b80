#pragma once
// The listing: instructions over the whole address space, a label on a line of its own before
// the instruction it names, addresses in the switched area (0x4000-0x7FFF) with the ROM bank that
// is mapped there now ("01:4000"). The current instruction is highlighted, breakpoints are dots
// in the left margin, a click in the margin sets or clears one on any line shown, and a click on
// the text selects a line (for "run to").
//
// It follows PC while the machine runs, steps or moves (the window calls FollowPc then), showing
// a few instructions before it; the wheel, the scroll bar, the keys and Go to move it away, and it
// stays there until the machine moves again or ShowPc brings it back. Go to may show another ROM
// bank at 0x4000-0x7FFF than the one mapped, for as long as the listing is browsed.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "debug/address_text.h"
#include "debug/bank_view.h"

class QScrollBar;

namespace tandra {

struct Machine;
namespace debug {
struct Debugger;
}

class DisassemblyView final : public QWidget {
 public:
  struct Row {
    int32_t Address = 0;
    bool Label = false;  // a label line; otherwise an instruction
    QString Text;
  };
  // Instructions shown before PC, or before the address gone to.
  static constexpr int InstructionsBefore = 4;

  explicit DisassemblyView(QWidget* parent);

  // Shows the machine. Following PC, it lays the lines out around PC again when PC has left the
  // ones shown or the ROM bank changed; browsing, it stays at its first line. rebuild: decode the
  // lines shown again (after a load, a step, a move or an edit, when code or labels may differ).
  void Show(const Machine& m, const debug::Debugger& debugger, bool rebuild = false);

  // Follows PC again from the next Show on (the machine ran, stepped or moved), in the bank mapped.
  void FollowPc();
  bool Following() const { return following; }
  // Back to PC at once, following it again.
  void ShowPc();
  // Browsing: each stops following PC. GoTo shows the address with a few instructions before it
  // and selects it; at 0x4000-0x7FFF in the given ROM bank (debug::BoxAddress::NoBank: the one
  // mapped), which the browsing keeps.
  void GoTo(int32_t address, int32_t romBank = debug::BoxAddress::NoBank);
  // Instructions down (positive) or up (negative); pages of the lines shown.
  void ScrollLines(int lines);
  void ScrollPages(int pages);

  const std::vector<Row>& Rows() const { return rows; }
  // The ROM bank the lines at 0x4000-0x7FFF show.
  int32_t ShownBank() const { return shown ? shown->RomBank : 0; }
  // The address of the first line.
  int32_t Top() const { return top; }
  // The row of the instruction at address, or -1 when it is not shown.
  int RowOf(int32_t address) const;
  QRect MarginOf(int row) const;
  QRect TextOf(int row) const;
  QScrollBar* ScrollBar() const { return scrollBar; }
  // The address of the selected line, or -1.
  int32_t Selected() const { return selected; }
  // Told the address of a margin click; the owner sets or clears the breakpoint.
  std::function<void(int32_t)> MarginClicked;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int LineHeight() const;
  int MarginWidth() const;
  int VisibleRows() const;
  // Rows wholly inside the view.
  int FullRows() const;
  bool PcInView() const;
  void Layout(int32_t start);
  void LayoutAroundPc();
  void ScrollBarMoved(int action);
  void Wheel(int angle);
  // The instruction rows, in order, and where the selection is among them.
  std::vector<int> InstructionRows() const;
  // The machine as the lines show it: itself, or with the bank gone to mapped.
  void TakeShownMachine();

  std::vector<Row> rows;
  QScrollBar* scrollBar;
  const Machine* machine = nullptr;
  const Machine* shown = nullptr;  // machine, or bankView's copy of it
  debug::BankView bankView;
  int32_t browsedBank = debug::BoxAddress::NoBank;
  const debug::Debugger* debugger = nullptr;
  int32_t top = 0;
  int32_t pc = -1;
  int32_t selected = -1;
  int32_t bank = -1;
  bool following = true;
  int wheelAngle = 0;  // wheel turns smaller than a line, kept until they add up to one
};

}  // namespace tandra
