#pragma once
// The pictures of the skin, drawn from the SVG sources built into the program.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace tandra {

// The picture art/<name>.svg at the given size. A picture missing from the build comes out as
// a plain grey block of that size, so the window still works.
QPixmap RenderArt(const QString& name, QSize size);

}  // namespace tandra
