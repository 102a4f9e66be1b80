#include "shell/window_placement.h"

#include <algorithm>

namespace tandra {

namespace {

constexpr int WindowGap = 12;  // between the main window and the one beside it

// The screen holding most of the main window; the first when none does.
QRect ScreenOf(const QRect& mainFrame, const QList<QRect>& screens) {
  QRect best = screens.front();
  int bestArea = -1;
  for (const QRect& screen : screens) {
    const QRect common = screen.intersected(mainFrame);
    const int area = common.isEmpty() ? 0 : common.width() * common.height();
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  return best;
}

int Clamped(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

QRect PlaceBeside(const QRect& mainFrame, const QSize& size, const QList<QRect>& screens,
                  const std::optional<QPoint>& remembered) {
  if (screens.isEmpty()) return {remembered.value_or(mainFrame.topRight() + QPoint(WindowGap, 0)), size};
  if (remembered) {
    const QRect there(*remembered, size);
    for (const QRect& screen : screens) {
      if (screen.contains(there)) return there;
    }
  }
  const QRect screen = ScreenOf(mainFrame, screens);
  const QSize fitted = size.boundedTo(screen.size());
  const int right = mainFrame.right() + 1 + WindowGap;
  const int left = mainFrame.left() - WindowGap - fitted.width();
  int x;
  if (right + fitted.width() <= screen.right() + 1) {
    x = right;
  } else if (left >= screen.left()) {
    x = left;
  } else {
    // No room on either side: over the main window, as far from its middle as the screen allows.
    const bool moreRoomRight = screen.right() - mainFrame.right() >= mainFrame.left() - screen.left();
    x = moreRoomRight ? screen.right() + 1 - fitted.width() : screen.left();
  }
  const int y = Clamped(mainFrame.top(), screen.top(), screen.bottom() + 1 - fitted.height());
  return {QPoint(x, y), fitted};
}

QPoint WhollyInside(const QRect& frame, const QRect& area) {
  return {Clamped(frame.left(), area.left(), area.right() + 1 - frame.width()),
          Clamped(frame.top(), area.top(), area.bottom() + 1 - frame.height())};
}

}  // namespace tandra
