#include "shell/disassembly_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/machine.h"
#include "debug/debugger.h"
#include "debug/disassembler.h"
#include "shell/readout_style.h"

namespace tandra {

namespace {

// Fewer lines would leave too little of the code around PC to step through.
constexpr int MinimumRows = 8;

}  // namespace

DisassemblyView::DisassemblyView(QWidget* parent) : QWidget(parent) {
  setFont(MonospaceFont());
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setMinimumHeight(LineHeight() * MinimumRows);
}

QSize DisassemblyView::sizeHint() const {
  return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 44 + MarginWidth(), LineHeight() * 20};
}

int DisassemblyView::LineHeight() const { return fontMetrics().height(); }
int DisassemblyView::MarginWidth() const { return LineHeight() + 4; }
int DisassemblyView::VisibleRows() const { return std::max(MinimumRows, height() / LineHeight()); }

QRect DisassemblyView::MarginOf(int row) const { return {0, row * LineHeight(), MarginWidth(), LineHeight()}; }
QRect DisassemblyView::TextOf(int row) const {
  return {MarginWidth(), row * LineHeight(), width() - MarginWidth(), LineHeight()};
}

int DisassemblyView::RowOf(int32_t address) const {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].Label && rows[i].Address == address) return static_cast<int>(i);
  }
  return -1;
}

void DisassemblyView::Layout(const Machine& m, const debug::Debugger& d, int32_t start) {
  rows.clear();
  const int wanted = VisibleRows();
  int32_t address = start;
  while (static_cast<int>(rows.size()) < wanted) {
    if (const std::string_view label = debug::LabelAt(d.Symbols, address, m.RomBank); !label.empty()) {
      rows.push_back({address, true, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())) + QLatin1Char(':')});
    }
    const debug::Disassembly instruction = debug::Disassemble(m, address, d.Symbols);
    rows.push_back({address, false, QString::fromStdString(debug::ListingLine(instruction))});
    address = (address + instruction.Length) & 0xFFFF;
  }
  bank = m.RomBank;
}

void DisassemblyView::Show(const Machine& m, const debug::Debugger& d, bool rebuild) {
  machine = &m;
  debugger = &d;
  pc = m.PC;
  // The last row may be cut off by the bottom edge, so PC there starts the listing again too.
  const int row = RowOf(pc);
  const bool inView = row >= 0 && row < static_cast<int>(rows.size()) - 1 && row < VisibleRows() - 1;
  if (rebuild || !inView || bank != m.RomBank) Layout(m, d, pc);
  update();
}

void DisassemblyView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int line = LineHeight();
  const QPalette& colours = palette();
  painter.fillRect(0, 0, MarginWidth(), height(), colours.color(QPalette::Window));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const int row = static_cast<int>(i);
    if (!r.Label && r.Address == pc) {
      painter.fillRect(TextOf(row), QColor(255, 236, 140));
    } else if (!r.Label && r.Address == selected) {
      painter.fillRect(TextOf(row), colours.color(QPalette::AlternateBase).darker(110));
    }
    if (!r.Label && debugger && machine) {
      const bool listed = debugger->Stops.Marked[r.Address & 0xFFFF];
      const bool machines = machine->BreakAddress == r.Address;
      if (listed || machines) {
        const QRect margin = MarginOf(row).adjusted(3, 3, -3, -3);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The Shift+B address is a ring, the listed ones are filled dots.
        painter.setBrush(listed ? QColor(200, 30, 30) : Qt::transparent);
        if (!listed) painter.setPen(QPen(QColor(200, 30, 30), 2));
        painter.drawEllipse(margin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
      }
    }
    painter.setPen(colours.color(r.Label ? QPalette::Link : QPalette::Text));
    const QRect text = TextOf(row).adjusted(4, 0, 0, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, r.Text);
    if (row * line > height()) break;
  }
}

void DisassemblyView::mousePressEvent(QMouseEvent* event) {
  const int row = static_cast<int>(event->position().y()) / LineHeight();
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  const int32_t address = rows[static_cast<size_t>(row)].Address;
  if (event->position().x() < MarginWidth()) {
    if (MarginClicked) MarginClicked(address);
  } else {
    selected = address;
  }
  update();
}

// A taller view lists more lines at once, from the same first one.
void DisassemblyView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (machine && debugger && !rows.empty()) Layout(*machine, *debugger, rows.front().Address);
}

// Up and down move the selection among the instructions shown.
void DisassemblyView::keyPressEvent(QKeyEvent* event) {
  const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
  if (step == 0 || rows.empty()) {
    QWidget::keyPressEvent(event);
    return;
  }
  int row = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].Label && rows[i].Address == selected) row = static_cast<int>(i);
  }
  if (row < 0) row = std::max(0, RowOf(pc));
  for (int next = row + step; next >= 0 && next < static_cast<int>(rows.size()); next += step) {
    if (!rows[static_cast<size_t>(next)].Label) {
      selected = rows[static_cast<size_t>(next)].Address;
      break;
    }
  }
  update();
}

}  // namespace tandra
