#include "shell/artwork.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace tandra {

QPixmap RenderArt(const QString& name, QSize size, qreal pixelRatio, QColor background) {
  const QSize devicePixels(static_cast<int>(std::ceil(size.width() * pixelRatio)),
                           static_cast<int>(std::ceil(size.height() * pixelRatio)));
  QPixmap picture(devicePixels);
  picture.fill(background);
  QSvgRenderer source(QStringLiteral(":/art/%1.svg").arg(name));
  if (source.isValid()) {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    source.render(&painter, QRectF(QPointF(0, 0), QSizeF(devicePixels)));
  }
  picture.setDevicePixelRatio(pixelRatio);
  return picture;
}

}  // namespace tandra
