/*
 * Measures text as Qt would lay it out in a box, and lowers a font's size until it fits.
 */
#include "shell/text_fitting.h"

#include <QFontMetricsF>
#include <QRectF>

namespace tandra {

bool TextFits(const QFont& font, const QString& text, QSize box, int flags) {
  const QRectF area(QPointF(0, 0), QSizeF(box));
  const QRectF needed = QFontMetricsF(font).boundingRect(area, flags, text);
  return needed.width() <= area.width() && needed.height() <= area.height();
}

QFont FontFitting(const QFont& font, const QString& text, QSize box, int flags, double smallestPoints) {
  QFont fitted = font;
  // From 10 points with a floor of 9.5, 10 and 9.75 are tried; 9.5 is then returned unmeasured.
  for (double points = font.pointSizeF(); points > smallestPoints; points -= 0.25) {
    fitted.setPointSizeF(points);
    if (TextFits(fitted, text, box, flags)) return fitted;
  }
  fitted.setPointSizeF(smallestPoints);
  return fitted;
}

}  // namespace tandra
