#pragma once
// The box that adds or edits a breakpoint or watch of the list: its kind, its address (a label,
// or a range for a watch), a condition and a hit count. OK hands the fields to Accept, which
// makes the stop or says what is wrong; the box stays open with that message until the fields
// make a stop or it is cancelled.

#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <functional>

#include "debug/stop_set.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tandra {

class StopDialog final : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(StopDialog)

 public:
  // title: "Add Breakpoint", "Edit Watch", ...
  StopDialog(QWidget* parent, const QString& title, const debug::StopSettings& start);

  debug::StopSettings Settings() const;
  // Given the fields at OK: an empty string when the stop was made, else why not.
  std::function<QString(const debug::StopSettings&)> Accept;

  QComboBox* Kind() const { return kind; }
  QLineEdit* Place() const { return place; }
  QLineEdit* Condition() const { return condition; }
  QSpinBox* HitCount() const { return hitCount; }
  QLabel* Problem() const { return problem; }

  void accept() override;

 private:
  QComboBox* kind;
  QLineEdit* place;
  QLineEdit* condition;
  QSpinBox* hitCount;
  QCheckBox* enabled;
  QLabel* problem;
};

}  // namespace tandra
