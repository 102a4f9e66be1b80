#pragma once
// The pictures of the skin, drawn from the SVG sources built into the program.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tandra {

// The picture art/<name>.svg at the given size in window pixels, drawn at the display's pixel
// ratio (pixelRatio device pixels to a window pixel) so that it is as sharp as the display,
// over the given background (Qt::transparent keeps the artwork's own transparency). A picture
// missing from the build comes out as a plain block of the background, so the window still works.
QPixmap RenderArt(const QString& name, QSize size, qreal pixelRatio = 1,
                  QColor background = QColor(0xC0, 0xC0, 0xC0));

}  // namespace tandra
