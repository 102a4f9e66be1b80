// The window on a scaled display (run at several QT_SCALE_FACTOR values) and at each zoom: the
// artwork is drawn at the resolution of both together, the controls cover the same part of it,
// and the game screen is enlarged pixel by pixel in the four greys only.

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <cmath>
#include <set>

#include "core/machine.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/screen_view.h"
#include "shell/overlay_image.h"
#include "shell_test_support.h"
#include "video/frame_buffer.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// The A button of the skin artwork, with a margin, in window pixels.
const QRect AroundButtonA(138, 241, 40, 40);
// The emulated screen's 160 x 144 pixels in window pixels.
const QRect Frame(33, 24, 160, 144);

QRect Scaled(const QRect& r, qreal ratio) {
  return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio));
}

int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

bool WholeRatio(qreal ratio) { return ratio == std::floor(ratio); }

}  // namespace

class HiDpiTest : public QObject {
  Q_OBJECT

 private slots:
  // The skin as shown equals the vector art drawn straight at the display's resolution and the
  // zoom; at twice the skin's size its edges have detail finer than a skin pixel (not 2 x 2 blocks
  // of one colour).
  void SkinIsDrawnAtTheDisplayResolution() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const qreal displayRatio = w.devicePixelRatioF();
    QCOMPARE(displayRatio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    // The comparison with the art needs a whole number of device pixels to a skin pixel.
    for (int zoom = MainWindow::SmallestZoom; zoom <= MainWindow::LargestZoom; ++zoom) {
      if (!WholeRatio(displayRatio * zoom)) continue;
      w.SetZoom(zoom);
      SkinMatchesTheArt(w, displayRatio * zoom);
      if (QTest::currentTestFailed()) return;
    }
  }

  // The hot areas and the overlays cover the same part of the skin at every zoom.
  void ControlsScaleWithTheZoom() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const QList<QWidget*> controls = w.findChildren<QWidget*>();
    QHash<QWidget*, QRect> at1x;
    for (QWidget* control : controls) at1x[control] = control->geometry();
    for (int zoom : {2, 3, 4, 1}) {
      w.SetZoom(zoom);
      for (const char* name : {"buttonA", "buttonB", "startButton", "selectButton", "namePlate", "powerSwitch",
                               "screenView", "cartridgeList", "padUpPressed", "buttonAPressed", "powerLed"}) {
        auto* control = w.findChild<QWidget*>(name);
        QVERIFY(control);
        const QRect expected(at1x[control].topLeft() * zoom, at1x[control].size() * zoom);
        QVERIFY2(control->geometry() == expected, name);
      }
    }
  }

 private:
  void SkinMatchesTheArt(MainWindow& w, qreal ratio) {

    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(MainWindow::ClientWidth, MainWindow::ClientHeight) * ratio);
    QImage art(shown.size(), QImage::Format_RGB32);
    art.fill(QColor(0xC0, 0xC0, 0xC0));
    QSvgRenderer source(QStringLiteral(":/art/skin.svg"));
    QVERIFY(source.isValid());
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing);
    source.render(&painter, QRectF(art.rect()));
    painter.end();

    const QRect area = Scaled(AroundButtonA, ratio);
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) differing += Distance(shown.pixel(x, y), art.pixel(x, y)) > 2;
    }
    QCOMPARE(differing, 0);

    if (ratio == 2) {
      int mixedBlocks = 0;
      for (int y = area.top(); y < area.bottom(); y += 2) {
        for (int x = area.left(); x < area.right(); x += 2) {
          const QRgb corner = shown.pixel(x, y);
          mixedBlocks += shown.pixel(x + 1, y) != corner || shown.pixel(x, y + 1) != corner ||
                         shown.pixel(x + 1, y + 1) != corner;
        }
      }
      // The button's round edge alone crosses well over a hundred blocks.
      QVERIFY2(mixedBlocks > 100, qPrintable(QString::number(mixedBlocks)));
    }
  }

 private slots:

  // A pressed overlay and the LED are drawn at the display's resolution too.
  void OverlaysAreDrawnAtTheDisplayResolution() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    const qreal ratio = w.devicePixelRatioF();
    QTest::keyPress(&w, Qt::Key_Z);
    c.selectGameAction->trigger();  // lights the LED
    for (OverlayImage* overlay : {c.buttonAPressed, c.powerLed}) {
      const QImage shown = overlay->grab().toImage();
      QCOMPARE(shown.size(), overlay->size() * ratio);
      QCOMPARE(shown.devicePixelRatio(), ratio);
    }
    QTest::keyRelease(&w, Qt::Key_Z);
  }

  // A frame with all four greys: on the display the screen area holds those greys only, and at a
  // whole ratio each emulated pixel is an exact square block of its grey, at every zoom.
  void ScreenShowsTheFourGreysOnly() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());
    t.StartFromList("lcd");
    // Tile 0, which the whole background map names: colours 0, 1, 2, 3 across every row.
    for (int row = 0; row < 8; ++row) {
      m.Ram[2 * row] = 0x55;
      m.Ram[2 * row + 1] = 0x33;
    }
    w.FrameTimer().Tick();
    w.FrameTimer().Tick();
    for (int zoom = MainWindow::SmallestZoom; zoom <= MainWindow::LargestZoom; ++zoom) {
      w.SetZoom(zoom);
      ScreenHoldsTheFrame(w, w.devicePixelRatioF() * zoom);
      if (QTest::currentTestFailed()) return;
    }
  }

 private:
  void ScreenHoldsTheFrame(MainWindow& w, qreal ratio) {
    const FrameBuffer& frame = *w.Emulator().Frame();
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::set<QRgb> greys = {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000};
    std::set<QRgb> seen;
    const QRect area = Scaled(Frame, ratio);
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) seen.insert(shown.pixel(x, y) | 0xFF000000);
    }
    QVERIFY(seen == greys);

    if (!WholeRatio(ratio)) return;
    const int side = int(ratio);
    for (int y = 0; y < Frame.height(); ++y) {
      for (int x = 0; x < Frame.width(); ++x) {
        const QRgb expected = 0xFF000000 | frame.Pixel(x, y);
        for (int dy = 0; dy < side; ++dy) {
          for (int dx = 0; dx < side; ++dx) {
            const QRgb pixel = shown.pixel((Frame.x() + x) * side + dx, (Frame.y() + y) * side + dy) | 0xFF000000;
            if (pixel != expected) QFAIL(qPrintable(QString("pixel %1,%2 of the frame").arg(x).arg(y)));
          }
        }
      }
    }
  }
};

TANDRA_WINDOW_TEST(HiDpiTest, "hidpi");
#include "hidpi_test.moc"
