// The player's first minutes and the keys and views around the game: the power mark asks before a
// click quits, the first start points at the name plate and the list has its first cartridge
// ready for Enter, the menu and its commands are reached from the keyboard, the skin's parts are
// named for a screen reader, full screen scales by whole pixels, and fast forward runs at a set
// speed chosen in the menu and kept.

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/frame_pacer.h"
#include "shell/hot_area.h"
#include "shell/joypad_keys.h"
#include "shell/overlay_image.h"
#include "shell/screen_view.h"
#include "shell/settings.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

QLabel* FirstStartHint(const MainWindow& w) { return w.findChild<QLabel*>(QStringLiteral("firstStartHint")); }

QAction* SpeedEntry(const MainWindow& w, int speed) {
  return w.findChild<QAction*>(QStringLiteral("fastForward%1Action").arg(speed));
}

}  // namespace

class PlayerTest : public QObject {
  Q_OBJECT

 private slots:
  // The program starts with the power off: a click on the power mark asks before it quits, and
  // No leaves the window as it was. With the power on a click still switches off without a word.
  void PowerMarkAsksBeforeQuitting() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    QVERIFY(c.powerLed->isHidden());
    t.Boxes.YesNoAnswers = {false};
    QTest::mouseClick(c.powerSwitch, Qt::LeftButton);
    QCOMPARE(t.Boxes.Questions.size(), size_t(1));
    QCOMPARE(t.Boxes.Questions[0].Title, QStringLiteral("Tandra"));
    QCOMPARE(t.Boxes.Questions[0].Text, QStringLiteral("Quit Tandra?"));
    QVERIFY(w.isVisible());

    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());
    t.StartFromList("lcd");
    QTest::mouseClick(c.powerSwitch, Qt::LeftButton);
    QVERIFY(c.powerLed->isHidden());
    QCOMPARE(t.Boxes.Questions.size(), size_t(1));
    QVERIFY(w.isVisible());

    t.Boxes.YesNoAnswers = {true};
    QTest::mouseClick(c.powerSwitch, Qt::LeftButton);
    QCOMPARE(t.Boxes.Questions.size(), size_t(2));
    QVERIFY(!w.isVisible());
  }

  // Each part of the skin that takes the mouse has a name of its own for a screen reader, and the
  // power mark and the name plate say what a click does.
  void SkinPartsAreNamed() {
    WindowUnderTest t;
    const Controls c(*t.Window);
    QStringList names;
    for (HotArea* area : {c.buttonA, c.buttonB, c.startButton, c.selectButton, c.namePlate, c.powerSwitch}) {
      QVERIFY2(!area->accessibleName().isEmpty(), qPrintable(area->objectName()));
      QVERIFY2(!names.contains(area->accessibleName()), qPrintable(area->accessibleName()));
      names << area->accessibleName();
    }
    QVERIFY(c.powerSwitch->toolTip().contains(QStringLiteral("quit")));
    QVERIFY(!c.namePlate->toolTip().isEmpty());
  }

  // The list opens with its first cartridge selected, so that Enter starts it at once.
  void TheListOpensWithItsFirstCartridgeSelected() {
    WindowUnderTest t;
    const Controls c(*t.Window);
    WriteCartridge(t.Folder(), "b.gb", LoopProgram(), 'B', 0x0B);
    WriteCartridge(t.Folder(), "A.gb", LoopProgram(), 'A', 0x0A);
    QTest::mouseClick(c.namePlate, Qt::LeftButton);
    QCOMPARE(c.cartridgeList->SelectedFileName(), QByteArray("A.gb"));
    QCOMPARE(c.cartridgeList->currentRow(), 0);
    QTest::keyClick(c.cartridgeList, Qt::Key_Return);
    QVERIFY(c.cartridgeList->isHidden());
    QCOMPARE(int(t.Window->Emulator().State().RomBanks[0x0150]), 0x0A);
  }

  // The very first start (no settings yet), with no cartridge given, says where to begin; the list
  // shown or a cartridge started puts the hint away, and a later start has none.
  void TheFirstStartSaysWhereToBegin() {
    QTemporaryDir configs;
    const QString file = configs.filePath(QStringLiteral("tandra.conf"));
    {
      Settings store(file);
      WindowUnderTest t;
      t.Window->UseSettings(&store);
      QLabel* hint = FirstStartHint(*t.Window);
      QVERIFY(hint);
      QVERIFY(hint->isVisible());
      QCOMPARE(hint->text(), QStringLiteral("Click the name plate to choose a game"));
      QTest::mouseClick(t.Ui().namePlate, Qt::LeftButton);
      QVERIFY(hint->isHidden());
      t.Window->close();
    }
    {
      Settings store(file);
      WindowUnderTest t;
      t.Window->UseSettings(&store);
      QVERIFY(FirstStartHint(*t.Window)->isHidden());
    }
    {
      QTemporaryDir fresh;
      Settings store(fresh.filePath(QStringLiteral("tandra.conf")));
      WindowUnderTest t;
      t.Window->UseSettings(&store);
      WriteCartridge(t.Folder(), "game.gb", LoopProgram());
      t.Window->Open(t.Folder().filePath(QStringLiteral("game.gb")));
      QVERIFY(FirstStartHint(*t.Window)->isHidden());
      t.Window->UseSettings(nullptr);
    }
  }

  // The menu comes up from the keyboard (the Menu key, Shift+F10), and Open... and Exit have keys.
  void MenuAndCommandsFromTheKeyboard() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    QApplication::setActiveWindow(&w);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
      QTest::keyClick(&w, key, modifiers);
      QVERIFY(c.gameMenu->isVisible());
      c.gameMenu->hide();
    }
    QTest::keyClick(&w, Qt::Key_F10);
    QVERIFY(!c.gameMenu->isVisible());
    // So the Menu key can be no joypad key.
    QVERIFY(!ReservedKeyReason(Qt::Key_Menu).isEmpty());

    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(t.Boxes.ChoiceFolders.size(), 1);
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.isVisible());
    QVERIFY(t.Boxes.Questions.empty());  // the menu's Exit does not ask
  }

  // Full screen scales the skin by the largest whole factor that fits, centred on whole pixels, so
  // that every pixel of the game is as wide as the next; Escape ends it.
  void FullScreenScalesByWholePixels() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    w.SetFullScreen(true);
    QTRY_VERIFY(w.FullScreen());
    QTRY_COMPARE(w.size(), w.screen()->geometry().size());
    constexpr int VisibleWidth = MainWindow::ClientWidth - MainWindow::ShapeLeft;
    constexpr int VisibleHeight = MainWindow::ClientHeight - MainWindow::ShapeTop;
    const int whole = std::min(w.width() / VisibleWidth, w.height() / VisibleHeight);
    QVERIFY(whole >= 1);
    QCOMPARE(w.LayoutScale(), qreal(whole));
    QCOMPARE(w.LayoutOrigin().x(), std::floor(w.LayoutOrigin().x()));
    QCOMPARE(w.LayoutOrigin().y(), std::floor(w.LayoutOrigin().y()));
    QCOMPARE(c.screenView->width(), ScreenView::AreaWidth * whole);
    QCOMPARE(c.screenView->height(), ScreenView::AreaHeight * whole);

    QTest::keyClick(&w, Qt::Key_Escape);
    QTRY_VERIFY(!w.FullScreen());
    QCOMPARE(w.LayoutScale(), qreal(w.Zoom()));
  }

  // Fast forward runs a set number of frames a tick: counted, not timed. The caption says the
  // speed while it lasts and the figure again after; a stop ends the tick's frames early.
  void FastForwardRunsASetNumberOfFramesATick() {
    for (const int speed : {2, 4, 8}) {
      FramePacer pacer;
      int frames = 0;
      int stopAt = -1;
      pacer.SetFrameRunner([&] {
        ++frames;
        if (frames == stopAt) pacer.SetEnabled(false);
        return true;
      });
      pacer.SetInterval(33);
      pacer.SetFastForwardSpeed(speed);
      QCOMPARE(pacer.FastForwardSpeed(), speed);
      pacer.SetEnabled(true);
      QSignalSpy captions(&pacer, &FramePacer::SpeedCaptionChanged);
      pacer.SetFastForward(true);
      QCOMPARE(captions.size(), 1);
      QCOMPARE(captions.back().front().toString(), QStringLiteral("%1x").arg(speed));
      for (int firing = 0; firing < 3; ++firing) pacer.TimerFired();
      QCOMPARE(frames, 3 * speed);
      pacer.SetFastForward(false);
      QCOMPARE(captions.back().front().toString(), QStringLiteral("0.00 fps"));
      frames = 0;
      pacer.TimerFired();
      QCOMPARE(frames, 1);

      pacer.SetFastForward(true);
      frames = 0;
      stopAt = 1;
      pacer.TimerFired();
      QCOMPARE(frames, 1);
      QVERIFY(!pacer.Enabled());
    }
    FramePacer pacer;
    QCOMPARE(pacer.FastForwardSpeed(), FramePacer::DefaultFastForwardSpeed);
    QCOMPARE(FramePacer::DefaultFastForwardSpeed, 4);
    pacer.SetFastForwardSpeed(5);
    QCOMPARE(pacer.FastForwardSpeed(), 4);
  }

  // The speed is chosen in the menu (4x at first) and kept in the settings; Tab held shows it.
  void FastForwardSpeedIsChosenAndKept() {
    QTemporaryDir configs;
    const QString file = configs.filePath(QStringLiteral("tandra.conf"));
    {
      Settings store(file);
      WindowUnderTest t;
      MainWindow& w = *t.Window;
      w.UseSettings(&store);
      for (int speed : FramePacer::FastForwardSpeeds) QVERIFY(SpeedEntry(w, speed));
      QVERIFY(SpeedEntry(w, 4)->isChecked());
      QCOMPARE(w.FrameTimer().FastForwardSpeed(), 4);
      SpeedEntry(w, 8)->trigger();
      QCOMPARE(w.FrameTimer().FastForwardSpeed(), 8);
      QVERIFY(SpeedEntry(w, 8)->isChecked() && !SpeedEntry(w, 4)->isChecked());
      QCOMPARE(store.FastForwardSpeed(), 8);

      WriteCartridge(t.Folder(), "loop.gb", LoopProgram());
      t.StartFromList("loop");
      const Controls c(w);
      QTest::keyPress(&w, Qt::Key_Tab);
      QVERIFY(c.speedLabel->isVisible());
      QCOMPARE(c.speedLabel->text(), QStringLiteral("8x"));
      QTest::keyRelease(&w, Qt::Key_Tab);
      QCOMPARE(c.speedLabel->text(), QStringLiteral("0.00 fps"));
      w.UseSettings(nullptr);
    }
    Settings store(file);
    WindowUnderTest t;
    t.Window->UseSettings(&store);
    QVERIFY(SpeedEntry(*t.Window, 8)->isChecked());
    QCOMPARE(t.Window->FrameTimer().FastForwardSpeed(), 8);
    t.Window->findChild<QAction*>(QStringLiteral("resetSettingsAction"))->trigger();
    QCOMPARE(t.Window->FrameTimer().FastForwardSpeed(), 4);
    QVERIFY(SpeedEntry(*t.Window, 4)->isChecked());
    t.Window->UseSettings(nullptr);
  }
};

TANDRA_WINDOW_TEST(PlayerTest, "player");
#include "player_test.moc"
