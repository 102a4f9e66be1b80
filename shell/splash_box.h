#pragma once
// frmSplash: the box shown while the program builds its tables. It has no handlers.

#include <QPixmap>
#include <QWidget>

namespace tandra {

class frmSplash final : public QWidget {
 public:
  static constexpr int ClientWidth = 409;
  static constexpr int ClientHeight = 248;

  frmSplash();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap Handheld;  // 175 x 200
};

}  // namespace tandra
