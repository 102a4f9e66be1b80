#pragma once
// Where a window opened beside the main window goes: wholly on the screen that holds the main
// window, at its right or else its left where there is room, and a place the user chose kept
// while it is still wholly on a screen; and a window moved wholly onto its screen.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace tandra {

// mainFrame: the main window's frame; size: the window's frame size; screens: each screen's
// available area. Returns the frame's place, its size cut down to the screen when larger.
QRect PlaceBeside(const QRect& mainFrame, const QSize& size, const QList<QRect>& screens,
                  const std::optional<QPoint>& remembered);

// The top left corner at which a window with the given frame lies wholly inside area, moved as
// little as it can be; a window larger than the area keeps to its left or top edge.
QPoint WhollyInside(const QRect& frame, const QRect& area);

}  // namespace tandra
