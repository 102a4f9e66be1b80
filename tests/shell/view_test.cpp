// The window's size and pace: zoom, full screen, fast forward and screenshots.

#include <QAction>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <cmath>
#include <QTest>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/frame_pacer.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell/screen_view.h"
#include "shell/screenshot.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

bool APressed(const Machine& m) { return (m.JoyButtons & 1) != 0; }

QPoint Centre(const QWidget* control) { return control->geometry().center(); }

// The smallest rectangle holding every pixel of the picture that is not transparent.
QRect Ink(const QImage& picture) {
  QRect ink;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (qAlpha(picture.pixel(x, y)) != 0) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// Whether the label draws all of its text: its ink, drawn without the window's background, is as
// large as the text's drawn freely in its font and colour. Empty when it does; the figures when not.
QString DrawnWhole(QLabel& label) {
  QImage drawn(label.size(), QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  label.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
  QImage free(label.size() * 3, QImage::Format_ARGB32_Premultiplied);
  free.fill(Qt::transparent);
  {
    QPainter painter(&free);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(QPalette::WindowText));
    painter.drawText(free.rect(), Qt::AlignCenter, label.text());
  }
  const QRect shown = Ink(drawn);
  const QRect whole = Ink(free);
  const QString figures = QString("\"%1\" in %2x%3 at %4 pt: ink %5 wide of %6, %7 high of %8, from %9 to %10")
                              .arg(label.text()).arg(label.width()).arg(label.height()).arg(label.font().pointSizeF())
                              .arg(shown.width()).arg(whole.width()).arg(shown.height()).arg(whole.height())
                              .arg(shown.left()).arg(shown.right());
  // A pixel less allows for the text's fraction of a pixel placed otherwise.
  const bool ok = !whole.isEmpty() && whole.width() - shown.width() <= 1 && whole.height() - shown.height() <= 1;
  return ok ? QString() : figures;
}

}  // namespace

class ViewTest : public QObject {
  Q_OBJECT

 private slots:
  // The zoom is a property with a setter and a signal; it sizes the window in whole multiples of
  // the skin, and is kept within 1x..4x.
  void ZoomSizesTheWindow() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    QCOMPARE(w.Zoom(), 1);
    QCOMPARE(w.size(), QSize(MainWindow::ClientWidth, MainWindow::ClientHeight));
    QSignalSpy changes(&w, &MainWindow::ZoomChanged);
    const struct {
      int Asked;
      int Zoom;
    } steps[] = {{3, 3}, {3, 3}, {9, 4}, {0, 1}, {2, 2}};
    for (const auto& step : steps) {
      QVERIFY(w.setProperty("zoom", step.Asked));
      QCOMPARE(w.property("zoom").toInt(), step.Zoom);
      QCOMPARE(w.size(), QSize(MainWindow::ClientWidth, MainWindow::ClientHeight) * step.Zoom);
      QCOMPARE(w.mask().boundingRect(), QRect(MainWindow::ShapeLeft * step.Zoom, MainWindow::ShapeTop * step.Zoom,
                                              (MainWindow::ClientWidth - MainWindow::ShapeLeft) * step.Zoom,
                                              (MainWindow::ClientHeight - MainWindow::ShapeTop) * step.Zoom));
    }
    QCOMPARE(changes.size(), 4);
    QCOMPARE(changes.back().front().toInt(), 2);
  }

  // Ctrl with plus (or "=", plus without Shift) and minus step the zoom; the menu's entries set it
  // and show which one holds.
  void ZoomFromKeysAndMenu() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(w.Zoom(), 2);
    QTest::keyClick(&w, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w.Zoom(), 3);
    QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(w.Zoom(), 2);
    // Without Ctrl the keys are nobody's.
    QTest::keyClick(&w, Qt::Key_Minus);
    QCOMPARE(w.Zoom(), 2);

    auto* zoomMenu = w.findChild<QMenu*>("zoomMenu");
    QVERIFY(zoomMenu);
    QVERIFY(c.gameMenu->actions().contains(zoomMenu->menuAction()));
    for (int size : {4, 1, 3}) {
      auto* entry = w.findChild<QAction*>(QString("zoom%1Action").arg(size));
      QVERIFY(entry);
      entry->trigger();
      QCOMPARE(w.Zoom(), size);
      for (int other = 1; other <= 4; ++other) {
        QCOMPARE(w.findChild<QAction*>(QString("zoom%1Action").arg(other))->isChecked(), other == size);
      }
    }
  }

  // At every zoom the controls cover the same part of the skin, scaled, and the mouse works them:
  // a button, the name plate and the list, the menu, the drag.
  void MouseWorksAtEveryZoom() {
    for (int zoom = 1; zoom <= 4; ++zoom) {
      WindowUnderTest t;
      MainWindow& w = *t.Window;
      const Controls c(w);
      WriteCartridge(t.Folder(), "loop.gb", LoopProgram());
      const QRect buttonAAt1x = c.buttonA->geometry();
      const QRect listAt1x = c.cartridgeList->geometry();
      w.SetZoom(zoom);
      QCOMPARE(c.buttonA->geometry(), QRect(buttonAAt1x.topLeft() * zoom, buttonAAt1x.size() * zoom));
      QCOMPARE(c.screenView->geometry(), QRect(QPoint(32, 23) * zoom, QSize(164, 148) * zoom));
      QCOMPARE(c.cartridgeList->geometry(), QRect(listAt1x.topLeft() * zoom, listAt1x.size() * zoom));

      // The name plate shows the list; a double click on its entry starts the game.
      QCOMPARE(w.childAt(Centre(c.namePlate)), c.namePlate);
      QTest::mouseClick(c.namePlate, Qt::LeftButton);
      QVERIFY(c.cartridgeList->isVisible());
      const QRect entry = c.cartridgeList->visualItemRect(c.cartridgeList->item(0));
      QVERIFY2(entry.height() >= 12 * zoom, qPrintable(QString::number(entry.height())));
      QTest::mouseClick(c.cartridgeList->viewport(), Qt::LeftButton, {}, entry.center());
      QTest::mouseDClick(c.cartridgeList->viewport(), Qt::LeftButton, {}, entry.center());
      QVERIFY2(w.FrameTimer().Enabled(), qPrintable(QString("zoom %1").arg(zoom)));

      // The pictured A button.
      QCOMPARE(w.childAt(Centre(c.buttonA)), c.buttonA);
      QTest::mousePress(c.buttonA, Qt::LeftButton);
      QVERIFY(APressed(w.Emulator().State()));
      QVERIFY(c.buttonAPressed->isVisible());
      QTest::mouseRelease(c.buttonA, Qt::LeftButton);
      QVERIFY(!APressed(w.Emulator().State()));

      // The menu from the skin's body, and a drag on it.
      const QPoint body = QPoint(120, 210) * zoom;
      QCOMPARE(w.childAt(body), nullptr);
      QTest::mousePress(&w, Qt::RightButton, {}, body);
      QTRY_VERIFY(c.gameMenu->isVisible());
      c.gameMenu->hide();
      const QPoint before = w.pos();
      QTest::mousePress(&w, Qt::LeftButton, {}, body);
      QMouseEvent move(QEvent::MouseMove, QPointF(body), w.mapToGlobal(QPointF(body + QPoint(40, 30))), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&w, &move);
      QTest::mouseRelease(&w, Qt::LeftButton, {}, body);
      QCOMPARE(w.pos(), before + QPoint(40, 30));
    }
  }

  // F11 fills the screen with the skin scaled by the largest whole factor that fits, centred on
  // black, and brings the window back at its zoom; the controls keep to the skin.
  void FullScreenFitsTheSkin() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    w.SetZoom(2);
    QTest::keyClick(&w, Qt::Key_F11);
    QTRY_VERIFY(w.FullScreen());
    const QSize screen = w.screen()->geometry().size();
    QTRY_COMPARE(w.size(), screen);
    const qreal scale = std::floor(std::min(screen.width() / 230.0, screen.height() / 364.0));
    QVERIFY(qAbs(w.LayoutScale() - scale) < 1e-9);
    QVERIFY(w.mask().isEmpty());
    // The visible skin is centred.
    const QPointF visibleCorner = w.LayoutOrigin() + QPointF(3, 22) * scale;
    QVERIFY(qAbs(visibleCorner.x() * 2 + 230 * scale - screen.width()) < 1);
    QVERIFY(qAbs(visibleCorner.y() * 2 + 364 * scale - screen.height()) < 1);
    QVERIFY(qAbs(c.screenView->width() - 164 * scale) <= 1);
    // Black all round: the corners, and the skin's cropped top rows above the visible part.
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint& point : {QPoint(0, 0), QPoint(shown.width() - 1, shown.height() - 1),
                                (w.LayoutOrigin() + QPointF(100, 10) * scale).toPoint()}) {
      if (shown.rect().contains(point)) QCOMPARE(shown.pixel(point), 0xFF000000u);
    }
    // A press on the body does not move a full-screen window.
    const QPoint before = w.pos();
    QTest::mousePress(&w, Qt::LeftButton, {}, w.rect().center());
    QMouseEvent move(QEvent::MouseMove, QPointF(w.rect().center()), w.mapToGlobal(QPointF(w.rect().center() + QPoint(9, 9))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, w.rect().center());
    QCOMPARE(w.pos(), before);

    QTest::keyClick(&w, Qt::Key_F11);
    QTRY_VERIFY(!w.FullScreen());
    QTRY_COMPARE(w.size(), QSize(MainWindow::ClientWidth, MainWindow::ClientHeight) * 2);
    QCOMPARE(w.LayoutScale(), 2.0);
    QCOMPARE(c.screenView->geometry(), QRect(QPoint(32, 23) * 2, QSize(164, 148) * 2));
  }

  // Leaving full screen puts the window back where it was, at the zoom it had, with its shape:
  // from F11 and from the menu's entry, at each zoom, and the zoom chosen meanwhile taken.
  void FullScreenEndsWhereTheWindowWas() {
    struct Case {
      QPoint Place;
      int Zoom;
      int ZoomInFullScreen;  // 0: left as it was
    };
    for (const Case& c : {Case{{135, 75}, 1, 0}, Case{{135, 75}, 2, 0}, Case{{300, 410}, 3, 0}, Case{{40, 20}, 1, 2}}) {
      for (const bool fromMenu : {false, true}) {
        const QString row = QString("%1,%2 at %3x%4").arg(c.Place.x()).arg(c.Place.y()).arg(c.Zoom).arg(fromMenu ? ", menu" : "");
        WindowUnderTest t;
        MainWindow& w = *t.Window;
        auto* entry = w.findChild<QAction*>("fullScreenAction");
        w.SetZoom(c.Zoom);
        w.move(c.Place);
        QTRY_COMPARE(w.pos(), c.Place);
        const QRegion shape = w.mask();
        if (fromMenu) {
          entry->trigger();
        } else {
          QTest::keyClick(&w, Qt::Key_F11);
        }
        QTRY_VERIFY(w.FullScreen());
        QTRY_COMPARE(w.size(), w.screen()->geometry().size());
        if (c.ZoomInFullScreen) w.SetZoom(c.ZoomInFullScreen);
        if (fromMenu) {
          entry->trigger();
        } else {
          QTest::keyClick(&w, Qt::Key_F11);
        }
        QTRY_VERIFY(!w.FullScreen());
        const int zoom = c.ZoomInFullScreen ? c.ZoomInFullScreen : c.Zoom;
        QTRY_COMPARE(w.size(), QSize(MainWindow::ClientWidth, MainWindow::ClientHeight) * zoom);
        QVERIFY2(w.Zoom() == zoom, qPrintable(row));
        QVERIFY2(w.pos() == c.Place, qPrintable(row + QString(": at %1,%2").arg(w.x()).arg(w.y())));
        QVERIFY2(!entry->isChecked(), qPrintable(row));
        if (!c.ZoomInFullScreen) QVERIFY2(w.mask() == shape, qPrintable(row));
      }
    }
  }

  // The notes and the speed figure are drawn whole in their label at every zoom and in full screen,
  // whether set at that zoom or before the zoom changed, though a font scaled with the skin does
  // not grow exactly with it.
  void NotesDrawnWholeAtEveryZoom() {
    const QStringList texts{"Slot 2 is empty", "Slot 6 is empty", "Opened the replay", "Not loaded", "Oldest point",
                            "Saved slot 7", "No game", "0.00 fps", "12240.46 fps", "59999999999.99 fps", "4x"};
    constexpr int FullScreenLayout = MainWindow::LargestZoom + 1;
    for (int layout = MainWindow::SmallestZoom; layout <= FullScreenLayout; ++layout) {
      WindowUnderTest t;
      MainWindow& w = *t.Window;
      const Controls c(w);
      QTest::keyClick(&w, 'F');
      QVERIFY(c.speedLabel->isVisible());
      const QString name = layout == FullScreenLayout ? QString("full screen") : QString("%1x").arg(layout);
      if (layout == FullScreenLayout) {
        w.SetFullScreen(true);
        QTRY_VERIFY(w.FullScreen());
        QTRY_COMPARE(w.size(), w.screen()->geometry().size());
      } else {
        w.SetZoom(layout);
        QCOMPARE(w.Zoom(), layout);
      }
      for (const QString& text : texts) {
        emit w.FrameTimer().SpeedCaptionChanged(text);
        QCOMPARE(c.speedLabel->text(), text);
        const QString fault = DrawnWhole(*c.speedLabel);
        QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
      }
      // Set at 1x, then laid out again for this layout.
      if (layout == MainWindow::SmallestZoom) continue;
      WindowUnderTest before;
      MainWindow& v = *before.Window;
      const Controls d(v);
      QTest::keyClick(&v, 'F');
      for (const QString& text : texts) {
        emit v.FrameTimer().SpeedCaptionChanged(text);
        if (layout == FullScreenLayout) {
          v.SetFullScreen(true);
          QTRY_COMPARE(v.size(), v.screen()->geometry().size());
        } else {
          v.SetZoom(layout);
        }
        const QString fault = DrawnWhole(*d.speedLabel);
        QVERIFY2(fault.isEmpty(), qPrintable(name + ", laid out again: " + fault));
        v.SetFullScreen(false);
        QTRY_VERIFY(!v.FullScreen());
        v.SetZoom(1);
      }
    }
  }

  // In unlimited fast forward each firing of the timer runs frames back to back for a slice of
  // time, and stops early when a frame stops the timer (a breakpoint); outside it, one frame a
  // firing.
  void FastForwardRunsFramesInSlices() {
    FramePacer pacer;
    pacer.SetFastForwardSpeed(FramePacer::Unlimited);
    double now = 0;
    int frames = 0;
    int stopAt = -1;
    pacer.SetClock([&] { return now; });
    pacer.SetFrameRunner([&] {
      ++frames;
      now += 1;  // each frame takes a millisecond
      if (frames == stopAt) pacer.SetEnabled(false);
      return true;
    });
    pacer.SetInterval(33);
    pacer.SetEnabled(true);
    pacer.TimerFired();
    QCOMPARE(frames, 1);

    QSignalSpy changes(&pacer, &FramePacer::FastForwardChanged);
    pacer.SetFastForward(true);
    QCOMPARE(pacer.Interval(), 33);
    frames = 0;
    pacer.TimerFired();
    QCOMPARE(frames, int(FramePacer::FastForwardSliceMs));

    frames = 0;
    stopAt = 5;
    pacer.TimerFired();
    QCOMPARE(frames, 5);
    QVERIFY(!pacer.Enabled());
    QVERIFY(!pacer.FastForward());
    QCOMPARE(changes.size(), 2);

    // The speed figure counts every frame run, so it tells how fast they go.
    QSignalSpy captions(&pacer, &FramePacer::SpeedCaptionChanged);
    pacer.SetEnabled(true);
    pacer.SetFastForward(true);
    stopAt = -1;
    frames = 0;
    for (int firing = 0; firing < 4; ++firing) pacer.TimerFired();
    QCOMPARE(frames, 64);
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.front().front().toString(), QString("1000 fps"));
  }

  // Tab held runs the game fast and shows the figure; letting it go, losing the focus or a modal
  // box ends that and hides the figure again.
  void TabRunsTheGameFast() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    WriteCartridge(t.Folder(), "loop.gb", LoopProgram());
    t.StartFromList("loop");
    QVERIFY(c.speedLabel->isHidden());

    QTest::keyPress(&w, Qt::Key_Tab);
    QVERIFY(w.FrameTimer().FastForward());
    QVERIFY(c.speedLabel->isVisible());
    QTest::qWait(100);
    QTest::keyRelease(&w, Qt::Key_Tab);
    QVERIFY(!w.FrameTimer().FastForward());
    QVERIFY(c.speedLabel->isHidden());
    QVERIFY(w.FrameTimer().Enabled());

    // While the list has the focus, Tab does the same and leaves the focus on the list.
    c.selectGameAction->trigger();
    QVERIFY(c.cartridgeList->hasFocus());
    QTest::keyClick(&w, Qt::Key_R);
    QTest::keyPress(c.cartridgeList, Qt::Key_Tab);
    QVERIFY(w.FrameTimer().FastForward());
    QVERIFY(c.cartridgeList->hasFocus());
    QTest::keyRelease(c.cartridgeList, Qt::Key_Tab);
    QVERIFY(!w.FrameTimer().FastForward());

    QTest::keyPress(&w, Qt::Key_Tab);
    QVERIFY(w.FrameTimer().FastForward());
    QEvent blocked(QEvent::WindowBlocked);
    QCoreApplication::sendEvent(&w, &blocked);
    QVERIFY(!w.FrameTimer().FastForward());

    // With the figure shown by F, it stays after fast forward.
    QTest::keyClick(&w, 'F');
    QTest::keyPress(&w, Qt::Key_Tab);
    QTest::keyRelease(&w, Qt::Key_Tab);
    QVERIFY(c.speedLabel->isVisible());
  }

  // The same frames in the same order, however fast: the machine after a fast-forward slice is
  // the machine after as many single ticks.
  void FastForwardKeepsTheMachine() {
    WindowUnderTest fast;
    WriteCartridge(fast.Folder(), "lcd.gb", LcdOnProgram());
    fast.StartFromList("lcd");
    int frames = 0;
    fast.Window->FrameTimer().SetFrameRunner([&] {
      ++frames;
      return fast.Window->Emulator().RunFrame();
    });
    fast.Window->FrameTimer().SetFastForward(true);
    fast.Window->FrameTimer().TimerFired();
    QVERIFY(frames > 1);
    fast.Window->Emulator().Halt();
    const Machine after = fast.Window->Emulator().State();

    WindowUnderTest steady;
    WriteCartridge(steady.Folder(), "lcd.gb", LcdOnProgram());
    steady.StartFromList("lcd");
    for (int i = 0; i < frames; ++i) QVERIFY(steady.Window->FrameTimer().Tick());
    const Machine& expected = steady.Window->Emulator().State();
    QCOMPARE(after.PC, expected.PC);
    QCOMPARE(after.A, expected.A);
    QVERIFY(after.Ram == expected.Ram);
  }

  void ScreenshotNames_data() {
    QTest::addColumn<QString>("cartridge");
    QTest::addColumn<QString>("name");
    QTest::newRow("a cartridge") << "Tetris Attack.gb" << "Tetris Attack 2026-12-15 17-05-09.png";
    QTest::newRow("an .sgb cartridge") << "super.SGB" << "super 2026-12-15 17-05-09.png";
    QTest::newRow("no cartridge") << "" << "Tandra 2026-12-15 17-05-09.png";
  }

  void ScreenshotNames() {
    QFETCH(QString, cartridge);
    QFETCH(QString, name);
    QCOMPARE(ScreenshotFileName(cartridge, QDateTime(QDate(2026, 12, 15), QTime(17, 5, 9))), name);
  }

  // F12 saves the emulated screen as it is, 160 x 144; Shift+F12 the window as shown, at its zoom.
  // A name already taken gets a number; a folder that cannot be written gets a note, nothing else.
  void F12SavesScreenshots() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    QTemporaryDir pictures;
    w.SetScreenshotFolder(pictures.path());
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());
    t.StartFromList("lcd");
    Machine& m = w.Emulator().State();
    for (int row = 0; row < 8; ++row) {
      m.Ram[2 * row] = 0x55;
      m.Ram[2 * row + 1] = 0x33;
    }
    w.FrameTimer().Tick();
    w.FrameTimer().Tick();
    w.Emulator().Halt();

    QTest::keyClick(&w, Qt::Key_F12);
    QCOMPARE(c.speedLabel->text(), QString("Saved"));
    QVERIFY(c.speedLabel->isVisible());
    QTest::keyClick(&w, Qt::Key_F12);
    w.SetZoom(2);
    QTest::keyClick(&w, Qt::Key_F12, Qt::ShiftModifier);
    const QStringList files = QDir(pictures.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    for (const QString& file : files) QVERIFY2(file.startsWith("lcd 2") && file.endsWith(".png"), qPrintable(file));

    QImage screen;
    QImage window;
    for (const QString& file : files) {
      const QImage image(QDir(pictures.path()).filePath(file));
      if (image.size() == QSize(160, 144)) screen = image;
      if (image.size() == QSize(230, 364) * 2) window = image;
    }
    QVERIFY(!screen.isNull());
    QVERIFY(!window.isNull());
    const FrameBuffer& frame = *w.Emulator().Frame();
    for (int y = 0; y < 144; ++y) {
      for (int x = 0; x < 160; ++x) {
        if ((screen.pixel(x, y) | 0xFF000000u) != (0xFF000000u | frame.Pixel(x, y))) QFAIL("screen pixel differs");
      }
    }
    // The window picture shows the frame at the zoom: frame pixel (0, 0) at window (33, 24) x 2,
    // less the cropped (3, 22).
    QCOMPARE(window.pixel((33 - 3) * 2 + 1, (24 - 22) * 2 + 1) | 0xFF000000u, 0xFF000000u | frame.Pixel(0, 0));
    QCOMPARE(window.pixel((33 - 3 + 3) * 2, (24 - 22) * 2) | 0xFF000000u, 0xFF000000u | frame.Pixel(3, 0));

    // The note gives way to the figure again.
    QTRY_VERIFY_WITH_TIMEOUT(c.speedLabel->isHidden(), MainWindow::NoteMilliseconds * 2);
    QCOMPARE(c.speedLabel->text(), QString("0.00 fps"));

    w.SetScreenshotFolder(QDir(pictures.path()).filePath("missing/deeper"));
    QTest::keyClick(&w, Qt::Key_F12);
    QCOMPARE(c.speedLabel->text(), QString("Not saved"));
    QVERIFY(c.speedLabel->toolTip().startsWith("Cannot save"));
    QCOMPARE(QDir(pictures.path()).entryList(QDir::Files).size(), 3);
    QVERIFY(t.Boxes.Messages.empty());
  }
};

TANDRA_WINDOW_TEST(ViewTest, "view");
#include "view_test.moc"
