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
  if (Picture.isNull()) Picture = RenderArt(ArtName, size());
  QPainter(this).drawPixmap(0, 0, Picture);
}

}  // namespace tandra
