#pragma once
// The instructions around PC, a label on a line of its own before the instruction it names. The
// current instruction is highlighted, breakpoints are dots in the left margin, and a click in the
// margin sets or clears one there; a click on the text selects a line (for "run to").

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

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

  explicit DisassemblyView(QWidget* parent);

  // Lays the instructions out again only when PC has left the ones shown, the ROM bank changed or
  // rebuild is set (after a load, a step or a move, when code in RAM or labels may differ); the
  // marks are drawn anew every time.
  void Show(const Machine& m, const debug::Debugger& debugger, bool rebuild = false);

  const std::vector<Row>& Rows() const { return rows; }
  // The row of the instruction at address, or -1 when it is not shown.
  int RowOf(int32_t address) const;
  QRect MarginOf(int row) const;
  QRect TextOf(int row) const;
  // The address of the selected line, or -1.
  int32_t Selected() const { return selected; }
  // Told the address of a margin click; the owner sets or clears the breakpoint.
  std::function<void(int32_t)> MarginClicked;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int LineHeight() const;
  int MarginWidth() const;
  int VisibleRows() const;
  void Layout(const Machine& m, const debug::Debugger& debugger, int32_t start);

  std::vector<Row> rows;
  const Machine* machine = nullptr;
  const debug::Debugger* debugger = nullptr;
  int32_t pc = -1;
  int32_t selected = -1;
  int32_t bank = -1;
};

}  // namespace tandra
