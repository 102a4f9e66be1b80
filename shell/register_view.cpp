/*
 * Shows the machine's registers and flags as controls that can be edited, with the ROM bank and
 * some I/O registers as plain text. Show copies the machine's values into them and into shown and
 * text; an edit goes the other way, through Edited, and the view changes nothing in the machine
 * itself. Which control stands for which register rests on position: FieldNames, fields and shown
 * share one index, as FlagNames, FlagLabels and flags do. eventFilter uses shown to take back text
 * that was not entered.
 */
#include "shell/register_view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/hex_text.h"
#include "shell/readout_style.h"

namespace tandra {

namespace {

using debug::RegisterName;

// The order fixes the layout: the first four fill the first row, the other one-byte registers the
// second.
constexpr RegisterName FieldNames[] = {RegisterName::A, RegisterName::B, RegisterName::C,  RegisterName::D, RegisterName::E,
                                       RegisterName::H, RegisterName::L, RegisterName::SP, RegisterName::PC};
constexpr RegisterName FlagNames[] = {RegisterName::FlagZ, RegisterName::FlagC, RegisterName::IME};
constexpr const char* FlagLabels[] = {"Z", "C", "IME"};

QString RegisterHex(int32_t value, int digits) { return HexText(value & 0xFFFF, digits); }

// Four digits also mean the pointer row: the constructor places a box by its digit count.
int Digits(RegisterName r) { return debug::MaximumOf(r) > 0xFF ? 4 : 2; }

// The name is padded to four characters, so "IE" and "STAT" put their figures in the same column.
QString Io(const Machine& m, const char* name, int32_t address) {
  return QStringLiteral("%1 %2").arg(QLatin1String(name), -4).arg(RegisterHex(ReadMem(m, address), 2));
}

QLabel* Name(const QString& text) {
  // Made without a parent; the layout it is added to gives it to the view.
  auto* label = new QLabel(text);
  label->setFont(MonospaceFont());
  return label;
}

}  // namespace

RegisterView::RegisterView(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(1);
  // SP, PC and the ROM bank on a row of their own, so that their wider boxes leave the grid narrow.
  auto* pointers = new QHBoxLayout;
  pointers->setSpacing(4);
  for (int i = 0; i < Fields; ++i) {
    const RegisterName r = FieldNames[i];
    const int digits = Digits(r);
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("register") + QLatin1String(debug::NameOf(r).data()));
    field->setFont(MonospaceFont());
    field->setMaxLength(digits);
    // An empty text is valid too, so Enter can pass Edited fewer digits than the box holds, or
    // none.
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,%1}").arg(digits)), field));
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(digits + 1, QLatin1Char('0'))) + 8);
    field->setToolTip(tr("%1: type hex digits and press Enter").arg(QLatin1String(debug::NameOf(r).data())));
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this, field, r] {
      // Cleared first, so that a Show, even one from within Edited, may replace the typed text
      // with the register's value while the box still has the focus.
      field->setModified(false);
      if (Edited) Edited(r, field->text());
    });
    fields[static_cast<size_t>(i)] = field;
    const QString name = QLatin1String(debug::NameOf(r).data());
    if (digits == 2) {
      // A B C D on the first row, E H L on the second, in columns as narrow as their boxes.
      const int row = i < 4 ? 0 : 1;
      // Two columns each, name then box: H is i = 5, so row 1, column 2 * (5 - 4) = 2, its box in
      // 3.
      const int column = 2 * (i < 4 ? i : i - 4);
      grid->addWidget(Name(name), row, column, Qt::AlignRight);
      grid->addWidget(field, row, column + 1);
    } else {
      pointers->addWidget(Name(name));
      pointers->addWidget(field);
    }
  }
  bank = Name(QString());
  pointers->addWidget(bank);
  pointers->addStretch();
  // The four pairs take columns 0 to 7; the empty column 8 takes the spare width.
  grid->setColumnStretch(8, 1);
  auto* flagRow = new QHBoxLayout;
  for (int i = 0; i < Flags; ++i) {
    auto* flag = new QCheckBox(QLatin1String(FlagLabels[i]), this);
    flag->setObjectName(QStringLiteral("flag") + QLatin1String(FlagLabels[i]));
    const RegisterName r = FlagNames[i];
    // clicked comes from the user, not from setChecked, so Show does not set off an edit.
    connect(flag, &QCheckBox::clicked, this, [this, r](bool on) {
      if (Edited) Edited(r, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    flags[static_cast<size_t>(i)] = flag;
    flagRow->addWidget(flag);
  }
  flagRow->addStretch();
  io = new QLabel(this);
  StyleAsReadout(*io);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(grid);
  layout->addLayout(pointers);
  layout->addLayout(flagRow);
  layout->addWidget(io);
}

QLineEdit* RegisterView::Field(RegisterName r) const {
  for (int i = 0; i < Fields; ++i) {
    if (FieldNames[i] == r) return fields[static_cast<size_t>(i)];
  }
  return nullptr;
}

QCheckBox* RegisterView::Flag(RegisterName r) const {
  for (int i = 0; i < Flags; ++i) {
    if (FlagNames[i] == r) return flags[static_cast<size_t>(i)];
  }
  return nullptr;
}

void RegisterView::Show(const Machine& m) {
  for (int i = 0; i < Fields; ++i) {
    QLineEdit* field = fields[static_cast<size_t>(i)];
    const int32_t value = debug::ValueOf(m, FieldNames[i]);
    // Kept for a skipped box too, so Escape puts back the latest value shown for the machine, not
    // the one from when typing began.
    shown[static_cast<size_t>(i)] = value;
    // A box being typed in is left alone. Focus by itself does not hold it back, as setText clears
    // the modified mark.
    if (field->hasFocus() && field->isModified()) continue;
    field->setText(RegisterHex(value, Digits(FieldNames[i])));
  }
  for (int i = 0; i < Flags; ++i) flags[static_cast<size_t>(i)]->setChecked(debug::ValueOf(m, FlagNames[i]) != 0);
  bank->setText(QStringLiteral("ROM %1").arg(RegisterHex(m.RomBank, 2)));

  QStringList ioLines;
  ioLines << Io(m, "LCDC", AddrLCDC) + QStringLiteral("  ") + Io(m, "STAT", AddrSTAT);
  ioLines << Io(m, "LY", AddrLY) + QStringLiteral("  ") + Io(m, "LYC", AddrLYC);
  ioLines << Io(m, "SCX", AddrSCX) + QStringLiteral("  ") + Io(m, "SCY", AddrSCY);
  ioLines << Io(m, "DIV", AddrDIV) + QStringLiteral("  ") + Io(m, "IF", AddrIF);
  ioLines << Io(m, "IE", AddrIE) + QStringLiteral("  ") + Io(m, "P1", AddrP1);
  io->setText(ioLines.join(QLatin1Char('\n')));

  // Built from the machine, not from the boxes, so half-typed text does not get into it.
  QStringList lines;
  lines << QStringLiteral("A %1  B %2  C %3  D %4").arg(RegisterHex(m.A, 2), RegisterHex(m.B, 2), RegisterHex(m.C, 2), RegisterHex(m.D, 2));
  lines << QStringLiteral("E %1  H %2  L %3").arg(RegisterHex(m.E, 2), RegisterHex(m.H, 2), RegisterHex(m.L, 2));
  lines << QStringLiteral("Z %1  C %2  IME %3").arg(int(m.FlagZ)).arg(int(m.FlagC)).arg(int(m.IME));
  lines << QStringLiteral("SP %1  PC %2  ROM %3").arg(RegisterHex(m.SP, 4), RegisterHex(m.PC, 4), RegisterHex(m.RomBank, 2));
  text = (lines + ioLines).join(QLatin1Char('\n'));
}

// Escape, or leaving a box without Enter, puts back the value shown.
bool RegisterView::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < Fields; ++i) {
    QLineEdit* field = fields[static_cast<size_t>(i)];
    if (watched != field) continue;
    const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    // Another window taking the keyboard for a while is not leaving the box.
    const bool left = event->type() == QEvent::FocusOut &&
                      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason;
    if (escape || left) {
      field->setText(RegisterHex(shown[static_cast<size_t>(i)], Digits(FieldNames[i])));
      field->setModified(false);
      // Escape is used up here; a FocusOut goes on to the box, which needs it for its own focus
      // handling.
      if (escape) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tandra
