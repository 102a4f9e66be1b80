#pragma once
// The About box: the program's name, version and notices. Modeless; OK, Enter or Escape close it.

#include <QDialog>

namespace tandra {

class AboutBox final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int ClientWidth = 382;
  static constexpr int ClientHeight = 219;

  explicit AboutBox(QWidget* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tandra
