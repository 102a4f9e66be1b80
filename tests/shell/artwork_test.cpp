// The pictures of the artwork: drawn as a pixmap painted directly would hold them, and the same
// when drawn ahead on a thread of their own, where a request that matches takes the prepared
// picture once and any other is drawn anew; the splash box drawn ahead the same as painted.

#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <QTest>
#include <cmath>

#include "shell/artwork.h"
#include "shell/splash_box.h"

using namespace tandra;

namespace {

// The picture as a pixmap painted straight from the SVG source.
QImage PaintedDirectly(const QString& name, QSize size, qreal ratio, QColor background) {
  QPixmap picture(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
  picture.fill(background);
  QSvgRenderer source(QStringLiteral(":/art/%1.svg").arg(name));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  source.render(&painter, QRectF(QPointF(0, 0), QSizeF(picture.size())));
  painter.end();
  return picture.toImage();
}

QImage Pixels(const QPixmap& picture) {
  QImage image = picture.toImage();
  image.setDevicePixelRatio(1);
  return image;
}

}  // namespace

class ArtworkTest : public QObject {
  Q_OBJECT

 private slots:
  void SameAsPaintedDirectly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QColor>("background");
    QTest::newRow("skin") << "skin" << QSize(233, 386) << 1.0 << ArtBackground;
    QTest::newRow("skin at 2x, ratio 1.5") << "skin" << QSize(466, 772) << 1.5 << ArtBackground;
    QTest::newRow("splash") << "splash" << SplashBox::PictureSize << 1.0 << QColor(0xEF, 0xEF, 0xEF);
    QTest::newRow("icon") << "icon" << QSize(48, 48) << 2.0 << QColor(Qt::transparent);
  }
  void SameAsPaintedDirectly() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(QColor, background);
    const QImage direct = PaintedDirectly(name, size, ratio, background);
    const QPixmap drawn = RenderArt(name, size, ratio, background);
    QCOMPARE(drawn.devicePixelRatio(), ratio);
    QCOMPARE(Pixels(drawn), direct);
    {
      const ArtInAdvance art({{{QStringLiteral("led"), QSize(11, 10), ratio, background}, {}},
                              {{name, size, ratio, background}, {}}});
      QCOMPARE(art.Untaken(), 2);
      const QPixmap prepared = RenderArt(name, size, ratio, background);
      QCOMPARE(art.Untaken(), 1);
      QCOMPARE(prepared.devicePixelRatio(), ratio);
      QCOMPARE(Pixels(prepared), direct);
      // Taken once: the same request again, and requests that differ in any argument, are drawn.
      QCOMPARE(Pixels(RenderArt(name, size, ratio, background)), direct);
      RenderArt(QStringLiteral("led"), QSize(11, 10), ratio * 2, background);
      RenderArt(QStringLiteral("led"), QSize(10, 10), ratio, background);
      RenderArt(QStringLiteral("led"), QSize(11, 10), ratio, QColor(1, 2, 3));
      RenderArt(QStringLiteral("jd"), QSize(11, 10), ratio, background);
      QCOMPARE(art.Untaken(), 1);
    }
    // Once the preparation has ended, every picture is drawn as usual.
    QCOMPARE(Pixels(RenderArt(name, size, ratio, background)), direct);
  }

  // The splash box drawn ahead is the box as it paints itself, and its paint takes it.
  void SplashBoxDrawnAhead() {
    SplashBox plain;
    const QImage expected = plain.grab().toImage();
    SplashBox box;
    const ArtInAdvance art({box.PictureAhead(box.devicePixelRatioF())});
    QCOMPARE(art.Untaken(), 1);
    QCOMPARE(box.grab().toImage(), expected);
    QCOMPARE(art.Untaken(), 0);
  }
};

TANDRA_WINDOW_TEST(ArtworkTest, "artwork");
#include "artwork_test.moc"
