#pragma once
// frmAbout: the About box. Modeless; OK, Enter or Escape close it.

#include <QDialog>

class QPushButton;

namespace tandra {

class frmAbout final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int ClientWidth = 382;
  static constexpr int ClientHeight = 219;

  explicit frmAbout(QWidget* owner);

  QPushButton* cmdOK;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tandra
