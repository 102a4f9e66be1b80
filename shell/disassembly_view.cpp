#include "shell/disassembly_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "core/machine.h"
#include "debug/debugger.h"
#include "debug/disassembler.h"
#include "debug/preceding_instructions.h"
#include "shell/readout_style.h"

namespace tandra {

namespace {

// Fewer lines would leave too little of the code around PC to step through.
constexpr int MinimumRows = 8;
constexpr int WheelLines = 3;  // lines a notch of the wheel scrolls
constexpr int WheelNotch = 120;

bool Banked(int32_t address) { return address >= 0x4000 && address < 0x8000; }

}  // namespace

DisassemblyView::DisassemblyView(QWidget* parent) : QWidget(parent) {
  setFont(MonospaceFont());
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setMinimumHeight(LineHeight() * MinimumRows);
  // The bar stands for the whole address space; its steps and pages are instructions, and a
  // drag goes to the address under the slider.
  scrollBar = new QScrollBar(Qt::Vertical, this);
  scrollBar->setObjectName(QStringLiteral("listingScrollBar"));
  scrollBar->setRange(0, 0xFFFF);
  scrollBar->setPageStep(0x100);
  scrollBar->setFocusPolicy(Qt::NoFocus);
  scrollBar->installEventFilter(this);
  connect(scrollBar, &QScrollBar::actionTriggered, this, &DisassemblyView::ScrollBarMoved);
}

QSize DisassemblyView::sizeHint() const {
  return {fontMetrics().horizontalAdvance(QLatin1Char('0')) * 47 + MarginWidth() + scrollBar->sizeHint().width(),
          LineHeight() * 20};
}

int DisassemblyView::LineHeight() const { return fontMetrics().height(); }
int DisassemblyView::MarginWidth() const { return LineHeight() + 4; }
int DisassemblyView::VisibleRows() const { return std::max(MinimumRows, height() / LineHeight() + 1); }
int DisassemblyView::FullRows() const { return std::max(MinimumRows, height() / LineHeight()); }

QRect DisassemblyView::MarginOf(int row) const { return {0, row * LineHeight(), MarginWidth(), LineHeight()}; }
QRect DisassemblyView::TextOf(int row) const {
  return {MarginWidth(), row * LineHeight(), width() - MarginWidth() - scrollBar->width(), LineHeight()};
}

int DisassemblyView::RowOf(int32_t address) const {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].Label && rows[i].Address == address) return static_cast<int>(i);
  }
  return -1;
}

std::vector<int> DisassemblyView::InstructionRows() const {
  std::vector<int> instructions;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].Label) instructions.push_back(static_cast<int>(i));
  }
  return instructions;
}

void DisassemblyView::TakeShownMachine() {
  if (machine) shown = &bankView.Of(*machine, browsedBank);
}

void DisassemblyView::Layout(int32_t start) {
  top = start & 0xFFFF;
  if (!machine || !debugger) return;
  TakeShownMachine();
  const Machine& m = *shown;
  rows.clear();
  const int wanted = VisibleRows();
  int32_t address = top;
  while (static_cast<int>(rows.size()) < wanted) {
    if (const std::string_view label = debug::LabelAt(debugger->Symbols, address, m.RomBank); !label.empty()) {
      rows.push_back({address, true, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())) + QLatin1Char(':')});
    }
    const debug::Disassembly instruction = debug::Disassemble(m, address, debugger->Symbols);
    const QString bankText =
        Banked(address) ? QStringLiteral("%1:").arg(m.RomBank, 2, 16, QLatin1Char('0')).toUpper() : QStringLiteral("   ");
    rows.push_back({address, false, bankText + QString::fromStdString(debug::ListingLine(instruction))});
    address = (address + instruction.Length) & 0xFFFF;
  }
  bank = m.RomBank;
  const QSignalBlocker quiet(scrollBar);
  scrollBar->setValue(top);
  update();
}

void DisassemblyView::LayoutAroundPc() {
  if (!machine || !debugger) return;
  TakeShownMachine();
  Layout(debug::ListingStart(*shown, debugger->Symbols, machine->PC, InstructionsBefore));
}

// The last row may be cut off by the bottom edge, so PC there counts as out of view.
bool DisassemblyView::PcInView() const {
  const int row = RowOf(pc);
  return row >= 0 && row < FullRows() - 1 && row < static_cast<int>(rows.size()) - 1;
}

void DisassemblyView::Show(const Machine& m, const debug::Debugger& d, bool rebuild) {
  machine = &m;
  debugger = &d;
  pc = m.PC;
  TakeShownMachine();
  if (rebuild || bank != shown->RomBank || rows.empty()) Layout(top);
  if (following && !PcInView()) LayoutAroundPc();
  update();
}

void DisassemblyView::FollowPc() {
  following = true;
  browsedBank = debug::BoxAddress::NoBank;
}

void DisassemblyView::ShowPc() {
  FollowPc();
  if (machine) pc = machine->PC;
  LayoutAroundPc();
}

void DisassemblyView::GoTo(int32_t address, int32_t romBank) {
  following = false;
  browsedBank = romBank;
  selected = address & 0xFFFF;
  if (!machine || !debugger) return;
  TakeShownMachine();
  Layout(debug::ListingStart(*shown, debugger->Symbols, selected, InstructionsBefore));
}

void DisassemblyView::ScrollLines(int lines) {
  following = false;
  if (!machine || !debugger || lines == 0) return;
  int32_t start = top;
  if (lines > 0) {
    for (int i = 0; i < lines && start < 0xFFFF; ++i) {
      start = std::min(0xFFFF, start + debug::Disassemble(*shown, start, debugger->Symbols).Length);
    }
  } else {
    const int32_t before = debug::ListingStart(*shown, debugger->Symbols, start, -lines);
    // Where no decode lands on the first line (data), a byte back per line keeps the wheel going.
    start = before != start ? before : std::max(0, start + lines);
  }
  Layout(start);
}

void DisassemblyView::ScrollPages(int pages) { ScrollLines(pages * std::max(1, FullRows() - 1)); }

void DisassemblyView::ScrollBarMoved(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: ScrollLines(1); break;
    case QAbstractSlider::SliderSingleStepSub: ScrollLines(-1); break;
    case QAbstractSlider::SliderPageStepAdd: ScrollPages(1); break;
    case QAbstractSlider::SliderPageStepSub: ScrollPages(-1); break;
    default:
      following = false;
      Layout(scrollBar->sliderPosition());
      break;
  }
  // The bar goes where the lines went, not where its own step would have put it.
  scrollBar->setSliderPosition(top);
}

void DisassemblyView::Wheel(int angle) {
  wheelAngle += angle;
  const int notches = wheelAngle * WheelLines / WheelNotch;
  if (notches == 0) return;
  wheelAngle -= notches * WheelNotch / WheelLines;
  ScrollLines(-notches);
}

void DisassemblyView::wheelEvent(QWheelEvent* event) {
  Wheel(event->angleDelta().y());
  event->accept();
}

// The wheel over the bar scrolls by instructions too, not by the bar's bytes.
bool DisassemblyView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollBar && event->type() == QEvent::Wheel) {
    Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  return QWidget::eventFilter(watched, event);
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

// A click on any line shown: in the margin it sets or clears a breakpoint at the line's address
// (a label line's is the instruction's after it), on the text it selects the line.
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
  const int bar = scrollBar->sizeHint().width();
  scrollBar->setGeometry(width() - bar, 0, bar, height());
  if (machine && debugger && !rows.empty()) Layout(top);
}

// Up and down move the selection among the instructions, scrolling at the edges; with Ctrl they
// scroll by a page.
void DisassemblyView::keyPressEvent(QKeyEvent* event) {
  const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
  if (step == 0 || rows.empty() || !machine || !debugger) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    ScrollPages(step);
    return;
  }
  const int32_t current = selected >= 0 ? selected : pc;
  const int row = RowOf(current);
  if (row < 0) {  // nothing selected on the lines shown: the first instruction
    selected = rows[static_cast<size_t>(InstructionRows().front())].Address;
    update();
    return;
  }
  int32_t wanted = current;
  if (step > 0) {
    wanted = (current + debug::Disassemble(*shown, current, debugger->Symbols).Length) & 0xFFFF;
  } else {
    const std::vector<int> instructions = InstructionRows();
    const auto at = std::find(instructions.begin(), instructions.end(), row);
    wanted = at != instructions.begin() ? rows[static_cast<size_t>(*(at - 1))].Address
                                        : debug::ListingStart(*shown, debugger->Symbols, current, 1);
  }
  selected = wanted;
  for (int tries = 0; tries < MinimumRows; ++tries) {
    const int shown = RowOf(wanted);
    if (shown >= 0 && shown < FullRows()) break;
    ScrollLines(step);
  }
  update();
}

}  // namespace tandra
