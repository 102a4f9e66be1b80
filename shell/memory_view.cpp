/*
 * Joins an address box and a search box to the memory grid. Typing or SetTyped marks the address
 * text as unread; the next Show then has Follow parse it and move the grid, and hands the grid the
 * machine to draw. Searching is left to the owner through SearchEntered.
 */
#include "shell/memory_view.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "debug/address_text.h"
#include "debug/debugger.h"
#include "shell/memory_grid.h"

namespace tandra {

MemoryView::MemoryView(QWidget* parent) : QWidget(parent) {
  addressEntry = new QLineEdit(QStringLiteral("$C000"), this);
  addressEntry->setObjectName(QStringLiteral("memoryAddress"));
  addressEntry->setPlaceholderText(tr("Address or label"));
  searchEntry = new QLineEdit(this);
  searchEntry->setObjectName(QStringLiteral("memorySearch"));
  searchEntry->setPlaceholderText(tr("Find bytes: 3E 01"));
  grid = new MemoryGrid(this);
  grid->setObjectName(QStringLiteral("memoryDump"));
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(addressEntry);
  boxes->addWidget(searchEntry);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addWidget(grid, 1);
  connect(addressEntry, &QLineEdit::textEdited, this, [this] { entryRead = false; });
  connect(addressEntry, &QLineEdit::returnPressed, this, [this] {
    // Enter has the text read again even when unchanged, which brings the grid back after
    // scrolling.
    entryRead = false;
    if (Entered) Entered();
  });
  connect(searchEntry, &QLineEdit::returnPressed, this, [this] {
    if (SearchEntered) SearchEntered();
  });
}

QString MemoryView::Typed() const { return addressEntry->text().trimmed(); }
QString MemoryView::SearchText() const { return searchEntry->text().trimmed(); }
int32_t MemoryView::Start() const { return grid->Start(); }

void MemoryView::SetTyped(const QString& text) {
  addressEntry->setText(text);
  entryRead = false;
}

bool MemoryView::Follow(const debug::Debugger& debugger) {
  // Set even when the text turns out to be no address: Show does not parse it again until it is
  // edited, set or entered.
  entryRead = true;
  const std::optional<debug::BoxAddress> address = debug::ParseBoxAddress(Typed().toStdString(), debugger.Symbols);
  if (address) {
    bank = address->Bank;
    grid->SetStart(address->Address);
    // After SetStart the address is in the top row, so this scrolls nothing; it drops an open edit
    // and the marked bytes.
    grid->SetCursor(address->Address);
  }
  return address.has_value();
}

void MemoryView::Show(const Machine& m, const debug::Debugger& debugger) {
  // A text that is not (yet) an address keeps the last one, so typing a label shows no jumps.
  if (!entryRead) (void)Follow(debugger);
  grid->Show(bankView.Of(m, bank));
}

}  // namespace tandra
