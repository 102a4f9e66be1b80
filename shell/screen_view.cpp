#include "shell/screen_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace tandra {

ScreenView::ScreenView(QWidget* parent)
    : QWidget(parent), Image(AreaWidth, AreaHeight, QImage::Format_RGB32) {
  resize(AreaWidth, AreaHeight);
  // Every pixel is painted from the picture, so Qt need not erase the background first, and the
  // window behind is not repainted with each frame.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Clicks on the screen area neither drag the window nor open its menu.
  setAttribute(Qt::WA_NoMousePropagation);
  Image.fill(Background);
}

void ScreenView::Clear() {
  Image.fill(Background);
  update();
}

void ScreenView::ShowFrame(const uint32_t* pixels, int width, int height) {
  const int columns = std::clamp(width, 0, AreaWidth - FrameLeft);
  const int rows = std::clamp(height, 0, AreaHeight - FrameTop);
  // Only the rows that changed are repainted: most frames of most games differ from the one
  // before in a few rows or none, and painting is what costs here, not the copy.
  int firstChanged = rows;
  int lastChanged = -1;
  for (int y = 0; y < rows; ++y) {
    const uint32_t* from = pixels + static_cast<size_t>(y) * width;
    auto* to = reinterpret_cast<QRgb*>(Image.scanLine(FrameTop + y)) + FrameLeft;
    bool changed = false;
    for (int x = 0; x < columns; ++x) {
      // The frame holds 0xRRGGBB; the picture wants the top byte set.
      const QRgb pixel = 0xFF000000u | from[x];
      changed |= to[x] != pixel;
      to[x] = pixel;
    }
    if (changed) {
      firstChanged = std::min(firstChanged, y);
      lastChanged = y;
    }
  }
  if (lastChanged >= 0) update(OnView(QRect(FrameLeft, FrameTop + firstChanged, columns, lastChanged - firstChanged + 1)));
}

QImage ScreenView::Frame() const { return Image.copy(FrameLeft, FrameTop, FrameWidth, FrameHeight); }

QRect ScreenView::OnView(const QRect& picturePart) const {
  const qreal sx = qreal(width()) / AreaWidth;
  const qreal sy = qreal(height()) / AreaHeight;
  return QRectF(picturePart.x() * sx, picturePart.y() * sy, picturePart.width() * sx, picturePart.height() * sy)
      .toAlignedRect();
}

// Enlarged by the view's size or on a scaled display, the picture grows pixel by pixel, never smoothed, so the screen shows
// only the four greys. It is drawn whole under the clip of the changed part, so that every repaint
// maps emulated pixels onto the same device pixels even at fractional ratios.
void ScreenView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setClipRegion(event->region());
  painter.scale(qreal(width()) / AreaWidth, qreal(height()) / AreaHeight);
  painter.drawImage(QPoint(0, 0), Image);
}

}  // namespace tandra
