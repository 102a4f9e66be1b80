#include "shell/splash_box.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include "shell/artwork.h"
#include "shell/fonts.h"

namespace tandra {

namespace {

QFont ArialFont(double points, bool bold, bool italic = false) {
  return ProgramFont(QStringLiteral("Arial"), points, bold, italic);
}

// The frame inside the box, and the places of its texts, in pixels of the box.
const QRect InnerFrame(7, 1, 397, 243);
const QPoint PicturePlace(9, 14);

}  // namespace

frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setFixedSize(ClientWidth, ClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  Handheld = RenderArt(QStringLiteral("splash"), QSize(175, 200), palette().color(QPalette::Window));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void frmSplash::paintEvent(QPaintEvent*) {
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

  p.drawPixmap(PicturePlace, Handheld);

  p.setPen(colours.color(QPalette::WindowText));
  p.setFont(ArialFont(18, true));
  p.drawText(QRect(156, 14, 240, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("A hobby project"));
  p.setFont(ArialFont(36, true, true));
  p.drawText(QRect(156, 49, 240, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tandra"));
  p.setFont(ArialFont(10, false));
  p.drawText(QRect(158, 110, 238, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("An emulator of the monochrome Game Boy, as a proof of concept"));

  p.setPen(colours.color(QPalette::Highlight));
  p.setFont(ArialFont(12, true));
  p.drawText(QRect(190, 160, 200, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Beta Version 1"));

  p.setPen(colours.color(QPalette::WindowText));
  p.setFont(ArialFont(8.25, false));
  p.drawText(QRect(190, 186, 200, 28), Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("Free software, provided as is, without any warranty."));
  p.drawText(QRect(12, 222, 386, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Game Boy is a trademark of its owner, who has no part in this program."));
}

}  // namespace tandra
