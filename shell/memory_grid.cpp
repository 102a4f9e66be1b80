/*
 * Draws part of a 64 KB address space as hex and characters and turns keys, mouse and wheel into
 * moves and edits. start is the address of the top left byte and cursor the chosen one; CellOf and
 * ByteAt turn addresses into places and back, counting from start. The bytes are read from the
 * machine at each paint, not cached. An edit runs from BeginEdit to EndEdit in one line box laid
 * over the cursor's cell, and its text goes to EditEntered, as the grid writes no memory itself.
 */
#include "shell/memory_grid.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "core/memory_bus.h"
#include "shell/hex_text.h"
#include "shell/readout_style.h"

namespace tandra {

namespace {

constexpr int AddressColumns = 6;  // "C000  "
constexpr int ByteColumns = 3;     // "06 "
constexpr int WheelRows = 3;
constexpr int WheelNotch = 120;
constexpr int Padding = 4;

// The value of a text that is exactly one hex digit, else -1: "c" gives 12, while the empty text
// of a key such as Shift gives -1.
int HexDigit(const QString& text) {
  if (text.size() != 1) return -1;
  const QChar c = text.front();
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
  if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
  if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
  return -1;
}

}  // namespace

MemoryGrid::MemoryGrid(QWidget* parent) : QWidget(parent) {
  setFont(MonospaceFont());
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setMinimumHeight(LineHeight() * MinimumRows);
  scrollBar = new QScrollBar(Qt::Vertical, this);
  scrollBar->setObjectName(QStringLiteral("memoryScrollBar"));
  scrollBar->setRange(0, 0xFFFF);
  scrollBar->setSingleStep(BytesPerRow);
  scrollBar->setFocusPolicy(Qt::NoFocus);
  scrollBar->installEventFilter(this);
  // A drag goes to whole rows of the space; steps and pages keep the rows' alignment.
  connect(scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
    // At this signal the slider has moved but the bar's value has not changed yet, so the position
    // set below is the one the bar takes. A drag to 0xC123 becomes 0xC120.
    int32_t position = scrollBar->sliderPosition();
    if (action == QAbstractSlider::SliderMove) position &= ~(BytesPerRow - 1);
    start = std::clamp(position, 0, 0xFFFF);
    scrollBar->setSliderPosition(start);
    update();
  });
  editor = new QLineEdit(this);
  editor->setObjectName(QStringLiteral("memoryByteEditor"));
  editor->setFont(MonospaceFont());
  editor->setFrame(false);
  // The edit stands out from the bytes around it.
  QPalette editing = editor->palette();
  editing.setColor(QPalette::Base, QColor(255, 236, 140));
  editing.setColor(QPalette::Text, Qt::black);
  editor->setPalette(editing);
  editor->setMaxLength(2);
  // Zero to two digits pass, so the box can be emptied while typing; EditEntered may therefore get
  // an empty text or a single digit.
  editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), editor));
  editor->installEventFilter(this);
  editor->hide();
  byteMenu = new QMenu(this);
  byteMenu->setObjectName(QStringLiteral("memoryByteMenu"));
  lastWriteAction = byteMenu->addAction(tr("Last Write"));
  lastWriteAction->setObjectName(QStringLiteral("lastWriteAction"));
  lastWriteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  // The key works while the grid itself has the focus, not in the byte editor; for that the action
  // must belong to the grid as well as to the menu.
  lastWriteAction->setShortcutContext(Qt::WidgetShortcut);
  addAction(lastWriteAction);
  // The menu and the key both act on the cursor byte, where the right button put it.
  connect(lastWriteAction, &QAction::triggered, this, [this] {
    if (LastWriteWanted) LastWriteWanted(cursor);
  });
}

int MemoryGrid::LineHeight() const { return fontMetrics().height(); }
int MemoryGrid::CharWidth() const { return fontMetrics().horizontalAdvance(QLatin1Char('0')); }
int MemoryGrid::VisibleRows() const { return std::max(MinimumRows, height() / LineHeight()); }

QSize MemoryGrid::sizeHint() const {
  const int columns = AddressColumns + BytesPerRow * ByteColumns + 1 + BytesPerRow;
  return {CharWidth() * columns + 2 * Padding + scrollBar->sizeHint().width(), LineHeight() * MinimumRows};
}

void MemoryGrid::Show(const Machine& m) {
  machine = &m;
  update();
}

void MemoryGrid::SyncScrollBar() {
  const QSignalBlocker quiet(scrollBar);
  // A page is a row less than is shown, so one row stays in sight: 8 rows give 7 * 16 = 112 bytes.
  scrollBar->setPageStep(BytesPerRow * std::max(1, VisibleRows() - 1));
  scrollBar->setValue(start);
}

void MemoryGrid::SetStart(int32_t address) {
  start = std::clamp(address, 0, 0xFFFF);
  SyncScrollBar();
  update();
}

void MemoryGrid::ScrollRows(int count) { SetStart(start + count * BytesPerRow); }

void MemoryGrid::SetCursor(int32_t address, int count) {
  // An open edit is dropped before the cursor leaves its byte. EndEdit can come back here through
  // MoveCursor, but with editing already -1, so this call then does nothing.
  EndEdit(false);
  cursor = address & 0xFFFF;
  marked = count;
  KeepCursorInView();
  update();
}

// Scrolls by whole rows, which keeps the columns, and no further than needed. With start 0xC000
// and 8 rows, cursor 0xBFFF gives offset -1 and start 0xBFF0; cursor 0xC080 gives offset 128 and
// start 0xC010. A cursor in rows wrapped past 0xFFFF counts as above start: from 0xFFF0, cursor
// 0x0000 brings start to 0x0000.
void MemoryGrid::KeepCursorInView() {
  const int32_t shown = BytesPerRow * VisibleRows();
  const int32_t offset = cursor - start;
  if (offset < 0) {
    SetStart(start - BytesPerRow * ((-offset + BytesPerRow - 1) / BytesPerRow));
  } else if (offset >= shown) {
    SetStart(start + BytesPerRow * ((offset - shown) / BytesPerRow + 1));
  }
}

void MemoryGrid::MoveCursor(int delta) {
  // Stops at the ends of the space, where SetCursor alone would wrap, and clears the marked bytes
  // through the default count.
  SetCursor(std::clamp(cursor + delta, 0, 0xFFFF));
}

QString MemoryGrid::Text() const {
  if (!machine) return {};
  QStringList lines;
  for (int row = 0; row < VisibleRows(); ++row) {
    const int32_t address = (start + row * BytesPerRow) & 0xFFFF;
    QString hex, characters;
    for (int i = 0; i < BytesPerRow; ++i) {
      const int32_t value = ReadMem(*machine, address + i);
      hex += HexText(value, 2) + QLatin1Char(' ');
      characters += value >= 0x20 && value < 0x7F ? QChar(value) : QLatin1Char('.');
    }
    lines << QStringLiteral("%1  %2 %3").arg(HexText(address, 4), hex, characters);
  }
  return lines.join(QLatin1Char('\n'));
}

QRect MemoryGrid::CellOf(int32_t address) const {
  // The mask finds bytes in rows that wrapped: with start 0xFFF0, address 0x0005 is at offset 21,
  // so row 1, column 6 + 3 * 5 = 21.
  const int32_t offset = ((address & 0xFFFF) - start) & 0xFFFF;
  if (offset >= BytesPerRow * VisibleRows()) return {};
  const int row = offset / BytesPerRow;
  const int column = AddressColumns + ByteColumns * (offset % BytesPerRow);
  return {Padding + column * CharWidth(), row * LineHeight(), 2 * CharWidth(), LineHeight()};
}

int32_t MemoryGrid::ByteAt(QPoint point) const {
  const int row = point.y() / LineHeight();
  const int column = (point.x() - Padding) / CharWidth() - AddressColumns;
  // The address and character columns belong to no byte; the space after a byte counts as part of
  // it, so column 5 is byte 1.
  if (row < 0 || row >= VisibleRows() || column < 0 || column >= BytesPerRow * ByteColumns) return -1;
  return (start + row * BytesPerRow + column / ByteColumns) & 0xFFFF;
}

void MemoryGrid::paintEvent(QPaintEvent*) {
  if (!machine) return;
  QPainter painter(this);
  const QPalette& colours = palette();
  const int line = LineHeight();
  // marked may be 0, yet the cursor byte still gets its colour. The fills come first, so that the
  // text is drawn over them.
  for (int i = 0; i < std::max(marked, 1); ++i) {
    const QRect cell = CellOf(cursor + i);
    if (cell.isEmpty()) continue;
    const QColor colour = i == 0 && hasFocus() ? colours.color(QPalette::Highlight) : QColor(255, 236, 140);
    painter.fillRect(cell.adjusted(-2, 0, 2, 0), colour);
  }
  painter.setPen(colours.color(QPalette::Text));
  const QStringList lines = Text().split(QLatin1Char('\n'));
  for (int row = 0; row < lines.size(); ++row) {
    painter.drawText(QRect(Padding, row * line, width(), line), Qt::AlignLeft | Qt::AlignVCenter, lines[row]);
  }
}

void MemoryGrid::mousePressEvent(QMouseEvent* event) {
  const int32_t address = ByteAt(event->position().toPoint());
  if (address >= 0) SetCursor(address);
}

// Only on a byte: the menu's entries are about one. The menu key opens it on the cursor byte.
void MemoryGrid::contextMenuEvent(QContextMenuEvent* event) {
  if (!machine) return;
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // The cursor may have been scrolled away, and then CellOf would be empty and give the menu no
    // place.
    KeepCursorInView();
    byteMenu->popup(mapToGlobal(CellOf(cursor).center()));
    return;
  }
  const int32_t address = ByteAt(event->pos());
  if (address < 0) return;
  SetCursor(address);
  byteMenu->popup(event->globalPos());
}

void MemoryGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const int32_t address = ByteAt(event->position().toPoint());
  if (address < 0) return;
  SetCursor(address);
  BeginEdit(QString());
}

void MemoryGrid::keyPressEvent(QKeyEvent* event) {
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  const int page = BytesPerRow * std::max(1, VisibleRows() - 1);
  switch (event->key()) {
    case Qt::Key_Left: MoveCursor(-1); return;
    case Qt::Key_Right: MoveCursor(1); return;
    case Qt::Key_Up:
      // Scrolling first keeps the cursor on the same line of the screen; MoveCursor alone would
      // scroll just far enough to show it.
      if (control) ScrollRows(-(VisibleRows() - 1));
      MoveCursor(control ? -page : -BytesPerRow);
      return;
    case Qt::Key_Down:
      if (control) ScrollRows(VisibleRows() - 1);
      MoveCursor(control ? page : BytesPerRow);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2: BeginEdit(QString()); return;
    default: break;
  }
  if (!control && HexDigit(event->text()) >= 0) {
    BeginEdit(event->text().toUpper());
    return;
  }
  QWidget::keyPressEvent(event);
}

void MemoryGrid::BeginEdit(const QString& typed) {
  if (!machine) return;
  editing = cursor;
  KeepCursorInView();
  const QRect cell = CellOf(cursor);
  editor->setGeometry(cell.adjusted(-2, 0, CharWidth() + 2, 0));
  editor->setText(typed.isEmpty() ? HexText(ReadMem(*machine, cursor), 2) : typed);
  // Selected, the old value gives way to the first digit typed. With a typed digit the caret
  // stands after it, so the next one completes the byte.
  if (typed.isEmpty()) editor->selectAll();
  editor->show();
  editor->setFocus();
}

void MemoryGrid::EndEdit(bool write) {
  if (editing < 0) return;
  const int32_t address = editing;
  // Cleared before the box is hidden: hiding it and moving the focus can send the box a FocusOut,
  // which eventFilter would otherwise take for a second end of the edit.
  editing = -1;
  const QString text = editor->text();
  editor->hide();
  setFocus();
  if (write && EditEntered && EditEntered(address, text)) MoveCursor(1);
  update();
}

void MemoryGrid::Wheel(int angle) {
  wheelAngle += angle;
  // Small turns add up: 30 gives 30 * 3 / 120 = 0 rows and is kept; another 30 makes 60 and one
  // row, for which 40 is taken off and 20 remains.
  const int rows = wheelAngle * WheelRows / WheelNotch;
  if (rows == 0) return;
  wheelAngle -= rows * WheelNotch / WheelRows;
  ScrollRows(-rows);
}

void MemoryGrid::wheelEvent(QWheelEvent* event) {
  Wheel(event->angleDelta().y());
  event->accept();
}

bool MemoryGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollBar && event->type() == QEvent::Wheel) {
    Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  // Enter writes the edit; Escape, or the focus going elsewhere, drops it. Both keys end here:
  // the box would pass Enter on to the grid, which would start the next edit with it.
  if (watched == editor && editing >= 0) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        EndEdit(key != Qt::Key_Escape);
        return true;
      }
    }
    // Another window taking the keyboard for a while is not leaving the edit.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
      EndEdit(false);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MemoryGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int bar = scrollBar->sizeHint().width();
  scrollBar->setGeometry(width() - bar, 0, bar, height());
  // The number of rows follows the height, so the page step is set anew; start stays.
  SyncScrollBar();
}

}  // namespace tandra
