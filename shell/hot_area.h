#pragma once
// A transparent label over the skin that reports the mouse: button down and up (any button),
// click and double-click (left button). It keeps the presses to itself, so a press on it
// neither drags the window nor opens the menu.

#include <QWidget>

namespace tandra {

class HotArea final : public QWidget {
  Q_OBJECT

 public:
  explicit HotArea(QWidget* parent);

 signals:
  void MouseDown(Qt::MouseButton button);
  void MouseUp(Qt::MouseButton button);
  void Click();
  void DblClick();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The release that ends a double-click is not a click of its own.
  bool ReleaseEndsDoubleClick = false;
};

}  // namespace tandra
