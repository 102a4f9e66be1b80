#pragma once
// Texts set into boxes of a fixed size. The windows name their fonts, but the system may put a
// wider family in their place; a text is then set smaller rather than cut off.

#include <QFont>
#include <QSize>
#include <QString>

namespace tandra {

// Whether text, set with the given Qt::Alignment and Qt::TextFlag flags (Qt::TextWordWrap among
// them), lies wholly inside a box of the given size.
bool TextFits(const QFont& font, const QString& text, QSize box, int flags);

// The font at the largest size, down from its own in quarter points and never below
// smallestPoints, at which the text fits the box; smallestPoints when none does.
QFont FontFitting(const QFont& font, const QString& text, QSize box, int flags, double smallestPoints);

}  // namespace tandra
