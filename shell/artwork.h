#pragma once
// The pictures of the skin, drawn from the SVG sources built into the program.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tandra {

// The picture art/<name>.svg at the given size, over the given background. A picture missing
// from the build comes out as a plain block of the background, so the window still works.
QPixmap RenderArt(const QString& name, QSize size, QColor background = QColor(0xC0, 0xC0, 0xC0));

}  // namespace tandra
