#pragma once
// The debugger's views line their figures up in columns, so they share the system's fixed font,
// and their text can be selected and copied.

#include <QFont>
#include <QFontDatabase>
#include <QLabel>

namespace tandra {

inline QFont MonospaceFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

inline void StyleAsReadout(QLabel& label) {
  label.setFont(MonospaceFont());
  label.setTextInteractionFlags(Qt::TextSelectableByMouse);
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace tandra
