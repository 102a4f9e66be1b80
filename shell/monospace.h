#pragma once
// The debugger's views line their figures up in columns, so they share the system's fixed font.

#include <QFont>
#include <QFontDatabase>

namespace tandra {

inline QFont MonospaceFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

}  // namespace tandra
