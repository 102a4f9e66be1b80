#include "shell/hot_area.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace tandra {

HotArea::HotArea(QWidget* parent) : QWidget(parent) {}

void HotArea::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit MouseDown(event->button());
}

// Qt sends the press of a double-click's second click here instead; it is still a press of the
// button, so a quickly tapped A is seen twice.
void HotArea::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  emit MouseDown(event->button());
  if (event->button() == Qt::LeftButton) {
    ReleaseEndsDoubleClick = true;
    emit DblClick();
  }
}

// Qt keeps sending the mouse to the widget a press began on, so this arrives even when the
// pointer has left the area meanwhile.
void HotArea::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  emit MouseUp(event->button());
  if (event->button() != Qt::LeftButton) return;
  if (ReleaseEndsDoubleClick) {
    ReleaseEndsDoubleClick = false;
    return;
  }
  if (rect().contains(event->position().toPoint())) emit Click();
}

void HotArea::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace tandra
