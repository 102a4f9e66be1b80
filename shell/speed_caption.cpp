#include "shell/speed_caption.h"

#include <cmath>

namespace tandra {

namespace {

const QString Unit = QStringLiteral(" fps");

}  // namespace

std::optional<QString> SpeedCaptionFor(double milliseconds) {
  if (!(milliseconds > 0)) return std::nullopt;
  const double seconds = milliseconds / 1000;
  const double hundredths = std::floor(6000 / seconds);
  if (!std::isfinite(hundredths)) return std::nullopt;

  // Kept in double precision throughout: a very short sum gives a figure far beyond any
  // integer type, and it is still written out digit for digit.
  const double fraction = std::fmod(hundredths, 100.0);
  const double whole = (hundredths - fraction) / 100;
  QString caption = QString::number(whole, 'f', 0);
  const int digits = static_cast<int>(fraction);
  if (digits % 10 == 0 && digits != 0) {
    caption += QLatin1Char('.') + QString::number(digits / 10);
  } else if (digits != 0) {
    caption += QLatin1Char('.') + QStringLiteral("%1").arg(digits, 2, 10, QLatin1Char('0'));
  }
  return caption + Unit;
}

QString FirstSpeedCaption() { return QStringLiteral("0.00") + Unit; }

}  // namespace tandra
