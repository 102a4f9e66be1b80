/*
 * Fills the table of calls from one call chain, drawing on the machine for the stack's present
 * bytes and on the symbols for names. Show rebuilds every row on each call, so the chain and the
 * machine passed to it must belong to the same moment. The helpers above the class turn one frame
 * into cell text, while the row keeps its two raw addresses as item data. A later click needs only
 * that data, so nothing here holds on to the chain, the machine or the symbols after Show returns.
 */
#include "shell/call_stack_view.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "debug/call_stack_history.h"
#include "debug/edits.h"
#include "debug/nearest_label.h"
#include "shell/readout_style.h"

namespace tandra {

namespace {

// One role serves two columns: under RoutineColumn it holds the address called, under ReturnColumn
// the address returned to.
constexpr int AddressRole = Qt::UserRole;

// "0113 Bump+3", or "0113" without a label near before it.
QString Named(int32_t address, const debug::SymbolTable& symbols, int32_t romBank) {
  QString text = QString::fromStdString(debug::HexText(address, 4));
  // Show passes the machine's current RomBank, so the label is looked up for the bank mapped at
  // the moment shown.
  const std::string label = debug::LabelWithOffset(symbols, address, romBank);
  if (!label.empty()) text += QLatin1Char(' ') + QString::fromStdString(label);
  return text;
}

// CALL and RST are named at once; an interrupt leaves the first switch and is told apart by the
// address of its handler, so a frame with Called 0x50 reads as the timer's.
QString KindText(const debug::CallFrame& frame) {
  switch (frame.Kind) {
    case debug::FrameKind::Call: return QStringLiteral("CALL");
    case debug::FrameKind::Restart: return QStringLiteral("RST");
    case debug::FrameKind::Interrupt: break;
  }
  switch (frame.Called) {
    case 0x40: return QCoreApplication::translate("CallStackView", "Interrupt (V-blank)");
    case 0x48: return QCoreApplication::translate("CallStackView", "Interrupt (LCD STAT)");
    case 0x50: return QCoreApplication::translate("CallStackView", "Interrupt (timer)");
    case 0x58: return QCoreApplication::translate("CallStackView", "Interrupt (serial)");
    default: return QCoreApplication::translate("CallStackView", "Interrupt (joypad)");
  }
}

// Gives an empty text for a frame that was seen entered and still matches the stack. Otherwise up
// to two marks are joined by "; ", since an unverified frame can fail the check as well.
QString Mark(const debug::CallFrame& frame, const Machine& m) {
  QStringList marks;
  if (frame.Unverified) marks << QCoreApplication::translate("CallStackView", "? read from the stack");
  switch (debug::CheckFrame(frame, m)) {
    case debug::FrameCheck::Matches: break;
    // The stack grows downward, so an SP above the slot means that the return address no longer
    // lies on the stack.
    case debug::FrameCheck::BelowSp:
      marks << QCoreApplication::translate("CallStackView", "! SP is above its slot %1")
                   .arg(QString::fromStdString(debug::HexText(frame.Slot, 4)));
      break;
    case debug::FrameCheck::Overwritten: {
      // The low byte lies at the slot and the high byte one above: 0x13 then 0x01 give 0x13 + 256
      // * 0x01 = 0x0113. The mask takes a slot of 0xFFFF round to 0x0000 for its second byte.
      const int32_t word = ReadMem(m, frame.Slot) + 256 * ReadMem(m, (frame.Slot + 1) & 0xFFFF);
      marks << QCoreApplication::translate("CallStackView", "! slot %1 holds %2")
                   .arg(QString::fromStdString(debug::HexText(frame.Slot, 4)), QString::fromStdString(debug::HexText(word, 4)));
      break;
    }
  }
  return marks.join(QStringLiteral("; "));
}

}  // namespace

CallStackView::CallStackView(QWidget* parent) : QWidget(parent) {
  note = new QLabel(this);
  note->setObjectName(QStringLiteral("callStackNote"));
  note->setWordWrap(true);
  frames = new QTreeWidget(this);
  frames->setObjectName(QStringLiteral("callStackFrames"));
  frames->setRootIsDecorated(false);
  frames->setUniformRowHeights(true);
  frames->setSelectionMode(QAbstractItemView::SingleSelection);
  frames->setHeaderLabels({tr("Routine"), tr("Return to"), tr("Entered by"), tr("Stack")});
  frames->header()->setStretchLastSection(true);
  frames->setFont(MonospaceFont());
  connect(frames, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    // Calling an empty std::function throws, so a click does nothing until an owner has set
    // FrameClicked.
    if (!item || !FrameClicked) return;
    const int32_t routine = item->data(RoutineColumn, AddressRole).toInt();
    const int32_t back = item->data(ReturnColumn, AddressRole).toInt();
    FrameClicked(column == ReturnColumn ? back : routine);
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addWidget(frames, 1);
}

void CallStackView::Show(const debug::CallChain& chain, const Machine& m, const debug::SymbolTable& symbols) {
  const debug::CallStack& stack = chain.Stack;
  QString text;
  // RecordedSince is tested for presence before it is read; without it the calls are known from
  // the recording's beginning.
  if (!chain.Recorded) {
    text = tr("Nothing recorded to follow: the frames are read from the stack's bytes, unverified");
  } else if (chain.RecordedSince) {
    text = QStringLiteral("Calls followed from call %1 of the recording on (a stretch before it ran unwatched); frames "
                          "marked ? were on the stack then and are read from its bytes, unverified")
               .arg(*chain.RecordedSince);
  } else {
    text = tr("Calls followed since the recording began");
  }
  // Each addition brings its own leading full stop, because the sentences above end without one.
  if (stack.Depth == 0) text += tr(". No routine called: the program is at its top level");
  if (stack.Lost > 0) text += tr(". %1 older frames are not kept").arg(stack.Lost);
  note->setText(text);

  // The selected row stays selected while the chain keeps it.
  const int selected = frames->currentItem() ? frames->indexOfTopLevelItem(frames->currentItem()) : -1;
  // Clearing deletes the rows, so the selection is taken beforehand as a plain row number and not
  // as a pointer.
  frames->clear();
  QList<QTreeWidgetItem*> rows;
  for (int32_t k = 0; k < stack.Depth; ++k) {
    const debug::CallFrame& frame = stack.Newest(k);
    auto* row = new QTreeWidgetItem;
    row->setText(RoutineColumn, Named(frame.Called, symbols, m.RomBank));
    row->setData(RoutineColumn, AddressRole, static_cast<int>(frame.Called));
    row->setText(ReturnColumn, Named(frame.Return, symbols, m.RomBank));
    row->setData(ReturnColumn, AddressRole, static_cast<int>(frame.Return));
    row->setText(KindColumn, KindText(frame));
    row->setText(MarkColumn, Mark(frame, m));
    row->setToolTip(ReturnColumn, tr("Pushed at %1").arg(QString::fromStdString(debug::HexText(frame.Slot, 4))));
    rows << row;
  }
  // The rows are made without a parent and belong to the tree from here on.
  frames->addTopLevelItems(rows);
  // A chain that has become shorter may lack the old row: with row 4 selected and 3 rows left,
  // nothing is selected. Setting the current item does not emit itemClicked, so a refresh never
  // moves the listing.
  if (selected >= 0 && selected < frames->topLevelItemCount()) frames->setCurrentItem(frames->topLevelItem(selected));
  // This counts on MarkColumn being the last column: it is left out because the header stretches
  // it over the remaining width.
  for (int c = 0; c < MarkColumn; ++c) frames->resizeColumnToContents(c);
}

}  // namespace tandra
