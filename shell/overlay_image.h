#pragma once
// An image control over the skin (a pressed button, the power LED): shown and hidden, never
// taking the mouse, so a press meant for the hot area or the skin beneath still gets there.

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tandra {

class OverlayImage final : public QWidget {
 public:
  OverlayImage(const QString& artName, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString ArtName;
  QPixmap Picture;
  QSize PictureSize;  // in window pixels, as drawn
};

}  // namespace tandra
