// The Video Memory page: sprites drawn as the frame draws them, beside their table rows, and the
// tile under the mouse named on the line under the pictures.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

#include "core/machine.h"
#include "shell/sprite_sheet.h"
#include "shell/video_memory_view.h"

using namespace tandra;

namespace {

constexpr QRgb Transparent = 0x00000000;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Light = 0xFFAAAAAA;

// Sprite 5 shows tile 1 (and 2 below it at 8x16): its top row has colour 3 then colour 1 at the
// left, and the bottom row of tile 2 colour 3 at the right; all else is colour 0.
Machine OneSprite(int attributes, bool tall) {
  Machine m;
  m.Ram[AddrLCDC - 0x8000] = tall ? 0x97 : 0x93;
  const int32_t entry = 0xFE00 + 5 * 4 - 0x8000;
  m.Ram[entry] = 40;
  m.Ram[entry + 1] = 30;
  m.Ram[entry + 2] = 1;
  m.Ram[entry + 3] = attributes;
  m.Ram[0x8010 - 0x8000] = 0xC0;
  m.Ram[0x8011 - 0x8000] = 0x80;
  m.Ram[0x802E - 0x8000] = 0x01;
  m.Ram[0x802F - 0x8000] = 0x01;
  return m;
}

struct Pixel {
  int x, y;
  QRgb colour;
};

}  // namespace

Q_DECLARE_METATYPE(Pixel)

class VideoMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void SpritesAreDrawnWithTheirSizeAndFlips_data() {
    QTest::addColumn<int>("attributes");
    QTest::addColumn<bool>("tall");
    QTest::addColumn<QList<Pixel>>("pixels");
    QTest::newRow("8x8") << 0x00 << false << QList<Pixel>{{0, 0, Black}, {1, 0, Light}, {2, 0, Transparent}, {7, 7, Transparent}};
    QTest::newRow("x-flip") << 0x20 << false << QList<Pixel>{{7, 0, Black}, {6, 0, Light}, {0, 0, Transparent}};
    QTest::newRow("y-flip") << 0x40 << false << QList<Pixel>{{0, 7, Black}, {1, 7, Light}, {0, 0, Transparent}};
    QTest::newRow("8x16") << 0x00 << true << QList<Pixel>{{0, 0, Black}, {7, 15, Black}, {0, 15, Transparent}};
    QTest::newRow("8x16, both flips, OBP1")
        << 0x70 << true << QList<Pixel>{{7, 15, Black}, {6, 15, Light}, {0, 0, Black}, {7, 0, Transparent}};
  }
  void SpritesAreDrawnWithTheirSizeAndFlips() {
    QFETCH(int, attributes);
    QFETCH(bool, tall);
    QFETCH(QList<Pixel>, pixels);
    const Machine m = OneSprite(attributes, tall);
    const QImage picture = SpritePicture(m, 5);
    QCOMPARE(picture.size(), QSize(8, tall ? 16 : 8));
    for (const Pixel& p : pixels) QCOMPARE(picture.pixel(p.x, p.y), p.colour);

    // On the page: at twice the size in its box, see-through pixels showing the box, the row beside.
    SpriteSheet sheet(nullptr);
    sheet.resize(sheet.sizeHint());
    sheet.Show(m);
    const QImage shot = sheet.grab().toImage();
    const QPoint corner = sheet.PictureOf(5).topLeft();
    // Sprite 0 is all colour 0: its box shows what see-through looks like, which is no grey.
    const QRgb seeThrough = shot.pixel(sheet.PictureOf(0).topLeft());
    QVERIFY(qRed(seeThrough) != qGreen(seeThrough));
    for (const Pixel& p : pixels) {
      const QPoint at = corner + QPoint(p.x, p.y) * SpriteSheet::Zoom + QPoint(1, 1);
      QCOMPARE(shot.pixel(at), p.colour == Transparent ? seeThrough : p.colour);
    }
    const QString row = sheet.Text().split(QLatin1Char('\n'))[6];
    QVERIFY2(row.startsWith(QStringLiteral("05  1E  28   01")), qPrintable(row));  // in hex: X 30, Y 40
    QCOMPARE(row.contains(QStringLiteral("x-flip")), (attributes & 0x20) != 0);
    QCOMPARE(row.contains(QStringLiteral("OBP1")), (attributes & 0x10) != 0);
  }

  void TheTileUnderThePointIsNamed_data() {
    QTest::addColumn<bool>("map");
    QTest::addColumn<int>("lcdc");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("line");
    QTest::newRow("tile 23") << false << 0x91 << QPoint(8 * 3 + 7, 8 * 2) << "Tile 23 at 8230";
    QTest::newRow("tile 100, numbered 00 around 9000") << false << 0x91 << QPoint(0, 8 * 16)
                                                        << "Tile 00 at 9000 (LCDC bit 4 clear)";
    QTest::newRow("outside") << false << 0x91 << QPoint(128, 0) << "";
    QTest::newRow("map cell, tiles from 8000") << true << 0x91 << QPoint(9, 15)
                                               << "Map 9821 (column 1, row 1): tile 9A at 89A0";
    QTest::newRow("map cell, tiles around 9000") << true << 0x81 << QPoint(9, 15)
                                                 << "Map 9821 (column 1, row 1): tile 9A at 89A0";
    QTest::newRow("second map, tile 1A around 9000") << true << 0x89 << QPoint(255, 255)
                                                     << "Map 9FFF (column 31, row 31): tile 1A at 91A0";
  }
  void TheTileUnderThePointIsNamed() {
    QFETCH(bool, map);
    QFETCH(int, lcdc);
    QFETCH(QPoint, pixel);
    QFETCH(QString, line);
    Machine m;
    m.Ram[AddrLCDC - 0x8000] = lcdc;
    m.Ram[0x9821 - 0x8000] = 0x9A;
    m.Ram[0x9FFF - 0x8000] = 0x1A;
    QCOMPARE(map ? MapCellUnder(m, pixel) : TileUnder(pixel), line);

    // The mouse over the page's picture, which is drawn at twice the size.
    VideoMemoryView view(nullptr);
    view.resize(700, 700);
    view.show();
    view.Pages()->setCurrentIndex(map ? 1 : 0);
    view.Show(m);
    QLabel* picture = map ? view.MapPage() : view.TilePage();
    const QPointF at(pixel.x() * VideoMemoryView::Zoom + 1, pixel.y() * VideoMemoryView::Zoom + 1);
    QMouseEvent move(QEvent::MouseMove, at, picture->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
    QCOMPARE(view.HoverLine()->text(), line);
  }
};

TANDRA_WINDOW_TEST(VideoMemoryTest, "video_memory");
#include "video_memory_test.moc"
