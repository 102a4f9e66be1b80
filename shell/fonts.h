#pragma once
// The fonts of the windows are named by family and point size, as the layout gives them; where a
// family is missing, Qt falls back to a similar one.

#include <QFont>
#include <QString>

namespace tandra {

inline QFont ProgramFont(const QString& family, double points, bool bold, bool italic = false) {
  QFont font(family);
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace tandra
