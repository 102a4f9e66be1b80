#include "shell/memory_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/memory_bus.h"
#include "debug/address_text.h"
#include "debug/debugger.h"
#include "shell/readout_style.h"

namespace tandra {

MemoryView::MemoryView(QWidget* parent) : QWidget(parent) {
  addressEntry = new QLineEdit(QStringLiteral("$C000"), this);
  addressEntry->setObjectName(QStringLiteral("memoryAddress"));
  addressEntry->setPlaceholderText(QStringLiteral("Address or label"));
  dump = new QLabel(this);
  dump->setObjectName(QStringLiteral("memoryDump"));
  StyleAsReadout(*dump);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(addressEntry);
  layout->addWidget(dump, 1);
  connect(addressEntry, &QLineEdit::textEdited, this, [this] { entryRead = false; });
  connect(addressEntry, &QLineEdit::returnPressed, this, [this] {
    entryRead = false;
    if (Entered) Entered();
  });
}

QString MemoryView::Typed() const { return addressEntry->text().trimmed(); }

void MemoryView::SetTyped(const QString& text) {
  addressEntry->setText(text);
  entryRead = false;
}

bool MemoryView::Follow(const debug::Debugger& debugger) {
  entryRead = true;
  const std::optional<int32_t> address = debug::ParseAddress(Typed().toStdString(), debugger.Symbols);
  if (address) start = *address;
  return address.has_value();
}

void MemoryView::Show(const Machine& m, const debug::Debugger& debugger) {
  // A text that is not (yet) an address keeps the last one, so typing a label shows no jumps.
  if (!entryRead) (void)Follow(debugger);
  if (!isVisible()) return;
  QString text;
  for (int row = 0; row < Rows; ++row) {
    const int32_t address = (start + row * BytesPerRow) & 0xFFFF;
    QString hex, characters;
    for (int i = 0; i < BytesPerRow; ++i) {
      const int32_t value = ReadMem(m, (address + i) & 0xFFFF);
      hex += QStringLiteral("%1 ").arg(value, 2, 16, QLatin1Char('0')).toUpper();
      characters += value >= 0x20 && value < 0x7F ? QChar(value) : QLatin1Char('.');
    }
    if (row > 0) text += QLatin1Char('\n');
    text += QStringLiteral("%1  %2 %3").arg(address, 4, 16, QLatin1Char('0')).toUpper().arg(hex, characters);
  }
  dump->setText(text);
}

}  // namespace tandra
