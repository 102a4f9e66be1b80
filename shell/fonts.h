#pragma once
// The fonts of the windows are named by family and point size; where a family is missing, Qt
// falls back to a similar one (text_fitting.h keeps a wider substitute from cutting texts off).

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
