/*
 * Lets the user fill in one breakpoint or watch and stays open until its owner takes the result.
 * The constructor fills the widgets from the start settings, and Settings reads them back into a
 * fresh structure, so the widgets are the only place the edited values live. OK runs accept, which
 * passes that structure to the Accept callback and closes the box on an empty answer; Cancel
 * closes it without asking. The owner sets Accept after construction and before the user can press
 * OK.
 */
#include "shell/stop_dialog.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tandra {

namespace {

// The order of the choices in the box. Each item carries its kind as data, so the order can change
// without touching Settings, but a kind missing here could be neither chosen nor preselected.
constexpr debug::StopKind Kinds[] = {debug::StopKind::Breakpoint, debug::StopKind::ReadWatch, debug::StopKind::WriteWatch,
                                     debug::StopKind::AccessWatch, debug::StopKind::ChangeWatch};

QString KindText(debug::StopKind kind) {
  switch (kind) {
    case debug::StopKind::Breakpoint: return QCoreApplication::translate("StopDialog", "Breakpoint");
    case debug::StopKind::ReadWatch: return QCoreApplication::translate("StopDialog", "Watch reads");
    case debug::StopKind::WriteWatch: return QCoreApplication::translate("StopDialog", "Watch writes");
    case debug::StopKind::AccessWatch: return QCoreApplication::translate("StopDialog", "Watch reads and writes");
    case debug::StopKind::ChangeWatch: return QCoreApplication::translate("StopDialog", "Watch value changes");
  }
  return {};
}

}  // namespace

StopDialog::StopDialog(QWidget* parent, const QString& title, const debug::StopSettings& start) : QDialog(parent) {
  setObjectName(QStringLiteral("stopDialog"));
  setWindowTitle(title);
  kind = new QComboBox(this);
  kind->setObjectName(QStringLiteral("stopKind"));
  for (debug::StopKind k : Kinds) {
    kind->addItem(KindText(k), static_cast<int>(k));
    // The item just added is the last, so its index is count() - 1: WriteWatch, third in Kinds,
    // gives 2.
    if (k == start.Kind) kind->setCurrentIndex(kind->count() - 1);
  }
  place = new QLineEdit(QString::fromStdString(start.Place), this);
  place->setObjectName(QStringLiteral("stopPlace"));
  place->setPlaceholderText(tr("$C000, a label, or $C000..$C0FF for a watch"));
  condition = new QLineEdit(QString::fromStdString(start.ConditionText), this);
  condition->setObjectName(QStringLiteral("stopCondition"));
  condition->setPlaceholderText(tr("none, or e.g. A == 3 && [wCount] > 2"));
  // Measured in each field's own font, so that the whole placeholder can be read, also when a
  // translation makes it longer.
  for (QLineEdit* field : {place, condition}) {
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(field->placeholderText()) + 24);
  }
  hitCount = new QSpinBox(this);
  hitCount->setObjectName(QStringLiteral("stopHitCount"));
  hitCount->setRange(0, 1'000'000'000);
  // Qt shows this text in place of the minimum, so a target of 0 reads "every hit".
  hitCount->setSpecialValueText(tr("every hit"));
  hitCount->setValue(start.HitTarget);
  enabled = new QCheckBox(tr("On"), this);
  enabled->setChecked(start.Enabled);
  problem = new QLabel(this);
  problem->setObjectName(QStringLiteral("stopProblem"));
  problem->setWordWrap(true);
  problem->setStyleSheet(QStringLiteral("color: #B00020"));
  problem->hide();

  auto* fields = new QFormLayout;
  fields->addRow(tr("&Kind:"), kind);
  fields->addRow(tr("&Address:"), place);
  fields->addRow(tr("&Condition:"), condition);
  fields->addRow(tr("Stop at &hit:"), hitCount);
  fields->addRow(QString(), enabled);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &StopDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &StopDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(problem);
  layout->addWidget(buttons);
  // The address is what is typed first.
  place->setFocus();
}

debug::StopSettings StopDialog::Settings() const {
  debug::StopSettings settings;
  settings.Kind = static_cast<debug::StopKind>(kind->currentData().toInt());
  settings.Place = place->text().toStdString();
  settings.ConditionText = condition->text().toStdString();
  settings.HitTarget = hitCount->value();
  settings.Enabled = enabled->isChecked();
  return settings;
}

void StopDialog::accept() {
  // With no callback set the answer is empty and the box simply closes.
  const QString why = Accept ? Accept(Settings()) : QString();
  if (!why.isEmpty()) {
    // The start of the message picks the field below, so a message must begin with the
    // untranslated word Condition or Address to move the focus; any other leaves it where it is.
    problem->setText(why);
    problem->show();
    // The field the message names gets the focus.
    if (why.startsWith(QStringLiteral("Condition"))) {
      condition->setFocus();
    } else if (why.startsWith(QStringLiteral("Address"))) {
      place->setFocus();
    }
    return;
  }
  QDialog::accept();
}

}  // namespace tandra
