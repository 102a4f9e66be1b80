#include "shell/artwork.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tandra {

QPixmap RenderArt(const QString& name, QSize size, QColor background) {
  QPixmap picture(size);
  picture.fill(background);
  QSvgRenderer source(QStringLiteral(":/art/%1.svg").arg(name));
  if (source.isValid()) {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    source.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return picture;
}

}  // namespace tandra
