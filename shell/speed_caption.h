#pragma once
// The text of the speed label for 60 frames that took the given time to run.

#include <QString>
#include <optional>

namespace tandra {

// 100 times the frame rate, cut to a whole number, written as that number / 100 with the
// trailing zeros of the fraction dropped, and its unit: 1000 ms gives "60 fps", 1001 ms
// "59.94 fps". No text when the time is zero or less (or the rate is beyond any number), so the
// label keeps its caption.
std::optional<QString> SpeedCaptionFor(double milliseconds);

// The caption before any figure has been measured.
QString FirstSpeedCaption();

}  // namespace tandra
