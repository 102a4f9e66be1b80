#include "shell/overlay_image.h"

#include <QPainter>

#include "shell/artwork.h"

namespace tandra {

OverlayImage::OverlayImage(const QString& artName, QWidget* parent) : QWidget(parent), ArtName(artName) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

void OverlayImage::paintEvent(QPaintEvent*) {
  // Drawn the first time the image is shown, at the display's pixel ratio and the image's size, and
  // again when either changes.
  if (Picture.isNull() || Picture.devicePixelRatio() != devicePixelRatioF() ||
      PictureSize != size()) {
    Picture = RenderArt(ArtName, size(), devicePixelRatioF());
    PictureSize = size();
  }
  QPainter(this).drawPixmap(0, 0, Picture);
}

}  // namespace tandra
