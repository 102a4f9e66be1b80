#include "shell/splash_box.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include "shell/artwork.h"
#include "shell/fonts.h"
#include "shell/text_fitting.h"

namespace tandra {

namespace {

QFont ArialFont(double points, bool bold, bool italic = false) {
  return ProgramFont(QStringLiteral("Arial"), points, bold, italic);
}

// The frame inside the box, and the places of its texts, in pixels of the box.
const QRect InnerFrame(7, 1, 397, 243);
const QPoint PicturePlace(9, 14);
const QSize PictureSize(175, 200);
constexpr double SmallestPoints = 6;

std::vector<PlacedText> LaidOutTexts() {
  constexpr int Left = Qt::AlignLeft | Qt::AlignVCenter;
  constexpr int Wrapped = Qt::AlignTop | Qt::TextWordWrap;
  std::vector<PlacedText> texts = {
      {QStringLiteral("A hobby project"), QRect(156, 14, 240, 32), ArialFont(18, true), Left,
       QPalette::WindowText},
      {QStringLiteral("Tandra"), QRect(156, 49, 240, 60), ArialFont(36, true, true), Left, QPalette::WindowText},
      {QStringLiteral("An emulator of the monochrome Game Boy, as a proof of concept"), QRect(158, 110, 238, 40),
       ArialFont(10, false), Qt::AlignLeft | Wrapped, QPalette::WindowText},
      {QStringLiteral("Beta Version 1"), QRect(190, 160, 200, 22), ArialFont(12, true),
       Qt::AlignRight | Qt::AlignVCenter, QPalette::Highlight},
      {QStringLiteral("Free software, provided as is, without any warranty."), QRect(190, 186, 200, 28),
       ArialFont(8.25, false), Qt::AlignRight | Wrapped, QPalette::WindowText},
      {QStringLiteral("Game Boy is a trademark of its owner, who has no part in this program."),
       QRect(12, 222, 386, 18), ArialFont(8.25, false), Left, QPalette::WindowText},
  };
  // Whatever family stands in for the named one, each text is set small enough to show whole.
  for (PlacedText& text : texts) {
    text.Font = FontFitting(text.Font, text.Text, text.Box.size(), text.Flags, SmallestPoints);
  }
  return texts;
}

}  // namespace

SplashBox::SplashBox() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setFixedSize(ClientWidth, ClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  Texts_ = LaidOutTexts();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void SplashBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette colours = palette();
  p.fillRect(rect(), colours.color(QPalette::Window));
  // A dialog's raised border, then the etched frame around the contents.
  p.setPen(colours.color(QPalette::Light));
  p.drawLine(0, 0, width() - 1, 0);
  p.drawLine(0, 0, 0, height() - 1);
  p.setPen(colours.color(QPalette::Dark));
  p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
  p.setPen(colours.color(QPalette::Mid));
  p.drawRect(InnerFrame.adjusted(0, 0, -1, -1));

  // Drawn here, where the display's pixel ratio is known, and again if it changes.
  if (Handheld.isNull() || Handheld.devicePixelRatio() != devicePixelRatioF()) {
    Handheld = RenderArt(QStringLiteral("splash"), PictureSize, devicePixelRatioF(), colours.color(QPalette::Window));
  }
  p.drawPixmap(PicturePlace, Handheld);

  for (const PlacedText& text : Texts_) {
    p.setPen(colours.color(text.Colour));
    p.setFont(text.Font);
    p.drawText(text.Box, text.Flags, text.Text);
  }
}

}  // namespace tandra
