#include "shell/splash_box.h"

#include <QCoreApplication>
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
constexpr double SmallestPoints = 6;

std::vector<PlacedText> LaidOutTexts() {
  constexpr int Left = Qt::AlignLeft | Qt::AlignVCenter;
  constexpr int Wrapped = Qt::AlignTop | Qt::TextWordWrap;
  std::vector<PlacedText> texts = {
      {QCoreApplication::translate("SplashBox", "A hobby project"), QRect(156, 14, 240, 32), ArialFont(18, true), Left,
       QPalette::WindowText},
      {QStringLiteral("Tandra"), QRect(156, 49, 240, 60), ArialFont(36, true, true), Left, QPalette::WindowText},
      {QCoreApplication::translate("SplashBox", "An emulator of the monochrome Game Boy, as a proof of concept"),
       QRect(158, 110, 238, 40), ArialFont(10, false), Qt::AlignLeft | Wrapped, QPalette::WindowText},
      {QCoreApplication::translate("SplashBox", "Beta Version 1"), QRect(190, 160, 200, 22), ArialFont(12, true),
       Qt::AlignRight | Qt::AlignVCenter, QPalette::Highlight},
      {QCoreApplication::translate("SplashBox", "Free software, provided as is, without any warranty."),
       QRect(190, 186, 200, 28), ArialFont(8.25, false), Qt::AlignRight | Wrapped, QPalette::WindowText},
      {QCoreApplication::translate("SplashBox",
                                   "Game Boy is a trademark of its owner, who has no part in this program."),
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
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void SplashBox::showEvent(QShowEvent* event) {
  Painted_ = false;
  QWidget::showEvent(event);
}

namespace {

// Draws the box, its size in window pixels, at the pixel ratio of the painter's device; the same on
// any thread.
void DrawBox(QPainter& p, QSize size, const QPalette& colours, const std::vector<PlacedText>& texts) {
  p.fillRect(QRect(QPoint(0, 0), size), colours.color(QPalette::Window));
  // A dialog's raised border, then the etched frame around the contents.
  p.setPen(colours.color(QPalette::Light));
  p.drawLine(0, 0, size.width() - 1, 0);
  p.drawLine(0, 0, 0, size.height() - 1);
  p.setPen(colours.color(QPalette::Dark));
  p.drawLine(size.width() - 1, 0, size.width() - 1, size.height() - 1);
  p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
  p.setPen(colours.color(QPalette::Mid));
  p.drawRect(InnerFrame.adjusted(0, 0, -1, -1));

  const qreal pixelRatio = p.device()->devicePixelRatioF();
  p.drawPixmap(PicturePlace, RenderArt(QStringLiteral("splash"), SplashBox::PictureSize, pixelRatio,
                                       colours.color(QPalette::Window)));

  for (const PlacedText& text : texts) {
    p.setPen(colours.color(text.Colour));
    p.setFont(text.Font);
    p.drawText(text.Box, text.Flags, text.Text);
  }
}

ArtRequest BoxRequest(QSize size, qreal pixelRatio, const QPalette& colours) {
  return {QStringLiteral("(splash box)"), size, pixelRatio, colours.color(QPalette::Window)};
}

QImage BoxPicture(QSize size, qreal pixelRatio, const QPalette& colours, const std::vector<PlacedText>& texts) {
  QImage box(size * pixelRatio, QImage::Format_RGB32);
  box.setDevicePixelRatio(pixelRatio);
  QPainter painter(&box);
  DrawBox(painter, size, colours, texts);
  return box;
}

}  // namespace

const std::vector<PlacedText>& SplashBox::Texts() const {
  if (!Texts_) Texts_ = LaidOutTexts();
  return *Texts_;
}

// The texts are laid out on the drawing thread too, so that the window's thread measures no text
// before the box shows.
DrawingAhead SplashBox::PictureAhead(qreal pixelRatio) const {
  const QPalette colours = palette();
  return {BoxRequest(size(), pixelRatio, colours), [size = size(), pixelRatio, colours] {
            return BoxPicture(size, pixelRatio, colours, LaidOutTexts());
          }};
}

// Drawn at the first paint, where the display's pixel ratio is known, unless it was drawn ahead for
// it, and again when the ratio changes.
void SplashBox::paintEvent(QPaintEvent*) {
  const qreal pixelRatio = devicePixelRatioF();
  if (Picture.isNull() || Picture.devicePixelRatio() != pixelRatio) {
    const std::optional<QImage> ahead = TakeDrawnAhead(BoxRequest(size(), pixelRatio, palette()));
    Picture = QPixmap::fromImage(ahead ? *ahead : BoxPicture(size(), pixelRatio, palette(), Texts()));
  }
  QPainter(this).drawPixmap(0, 0, Picture);
  Painted_ = true;
}

}  // namespace tandra
