// Start-up and the main window: the splash box first, the load step, the controls in place and
// order, the menu, dragging, the power switch, About and Exit.

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/machine.h"
#include "shell/about_box.h"
#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell/screen_view.h"
#include "shell/splash_box.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "video/pattern_bitmaps.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// Notes, as the windows come and go, what else was true at that moment.
class StartUpWatcher : public QObject {
 public:
  QStringList Order;
  bool SplashUpWhenMainShown = false;
  bool MainUpWhenSplashClosed = false;
  bool PatternsBuiltWhenSplashClosed = false;
  frmSplash* Splash = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (qobject_cast<fMain*>(watched)) {
        Order << "main shown";
        SplashUpWhenMainShown = Splash->isVisible();
      } else if (watched == Splash) {
        Order << "splash shown";
      }
    } else if (event->type() == QEvent::Hide && watched == Splash) {
      Order << "splash closed";
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<fMain*>(top)) {
          MainUpWhenSplashClosed = main->isVisible();
          PatternsBuiltWhenSplashClosed = main->Emulator().Patterns() != nullptr;
        }
      }
    }
    return false;
  }
};

void SendMouse(QWidget* to, QEvent::Type type, QPoint globalPosition, Qt::MouseButton button,
               Qt::MouseButtons held) {
  const QPointF local = to->mapFromGlobal(QPointF(globalPosition));
  QMouseEvent event(type, local, local, QPointF(globalPosition), button, held, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

int AboutBoxes() {
  int count = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) count += qobject_cast<frmAbout*>(top) && top->isVisible();
  return count;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void StartUpOrder() {
    StartUpWatcher watcher;
    frmSplash splash;
    watcher.Splash = &splash;
    qApp->installEventFilter(&watcher);
    std::unique_ptr<fMain> window = StartUp(splash);
    qApp->removeEventFilter(&watcher);

    QCOMPARE(watcher.Order, (QStringList{"splash shown", "main shown", "splash closed"}));
    QVERIFY(watcher.SplashUpWhenMainShown);
    QVERIFY(watcher.MainUpWhenSplashClosed);
    QVERIFY(watcher.PatternsBuiltWhenSplashClosed);
    QCOMPARE(FlipTable[1], int16_t(128));

    fMain& w = *window;
    QCOMPARE(w.windowTitle(), QString("Tandra"));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.size(), QSize(233, 386));
    QCOMPARE(w.mask(), QRegion(3, 22, 230, 364));
    QVERIFY(w.PopupEnabled);
    QCOMPARE(w.Timer1.Interval(), 33);
    QVERIFY(!w.Timer1.Enabled());
    // Nothing ran: the CPU was never even reset.
    QCOMPARE(w.Emulator().State().PC, 0);
    QCOMPARE(w.Emulator().ScreenSurface(), nullptr);
    QVERIFY(AllPixels(w.pscreen->Picture(), ScreenView::Background));
    QCOMPARE(w.frameGeometry().center(), w.screen()->availableGeometry().center());
  }

  // Every control at its pixel place, stacked from back to front in this order, with its start
  // visibility.
  void ControlsInPlace() {
    WindowUnderTest t;
    fMain& w = *t.Window;
    const struct {
      const char* Name;
      QRect Place;
      bool Shown;
    } table[] = {
        {"pscreen", {32, 23, 164, 148}, true},   {"lblspeed", {91, 358, 51, 24}, false},
        {"imgJU", {37, 224, 25, 22}, false},     {"imgJD", {37, 261, 25, 22}, false},
        {"imgJR", {58, 243, 21, 21}, false},     {"imgJL", {19, 243, 21, 21}, false},
        {"lblBtnB", {181, 231, 35, 35}, true},   {"lblBtnA", {138, 243, 38, 36}, true},
        {"lblStart", {116, 310, 34, 19}, true},  {"lblSelect", {83, 309, 34, 19}, true},
        {"imgBtnA", {138, 243, 38, 34}, false},  {"imgBtnB", {178, 229, 38, 34}, false},
        {"imgLED", {15, 67, 11, 10}, false},     {"lblGame", {77, 171, 79, 20}, true},
        {"lblPower", {11, 63, 23, 23}, true},
    };
    QStringList stacking;
    for (QObject* child : w.children()) {
      if (child->isWidgetType() && !child->objectName().isEmpty()) stacking << child->objectName();
    }
    QStringList expected;
    for (const auto& row : table) {
      expected << row.Name;
      auto* control = w.findChild<QWidget*>(row.Name, Qt::FindDirectChildrenOnly);
      QVERIFY2(control, row.Name);
      QCOMPARE(control->geometry(), row.Place);
      QVERIFY2(control->isVisible() == row.Shown, row.Name);
    }
    QCOMPARE(stacking, expected);

    QCOMPARE(w.lstROMS->parentWidget(), w.pscreen);
    QCOMPARE(w.lstROMS->geometry(), QRect(1, 22, 159, 121));
    QCOMPARE(w.LblCartSel->parentWidget(), w.pscreen);
    QCOMPARE(w.LblCartSel->geometry(), QRect(2, 3, 158, 16));
    QCOMPARE(w.LblCartSel->text(), QString("Select Cartridge:"));
    QCOMPARE(w.lblspeed->text(), QString("0.00"));
  }

  // Five entries in order; the right button opens the menu on the skin only.
  void Menu() {
    WindowUnderTest t;
    fMain& w = *t.Window;
    QStringList entries;
    for (QAction* action : w.mnuGame->actions()) entries << (action->isSeparator() ? "-" : action->text());
    QCOMPARE(entries, (QStringList{"&Select Game", "&Reset", "E&xit", "-", "&About"}));
    QCOMPARE(w.mnuSep1, w.mnuGame->actions()[3]);

    QTest::mousePress(w.lblBtnA, Qt::RightButton);
    QTest::mouseRelease(w.lblBtnA, Qt::RightButton);
    QTest::mousePress(w.pscreen, Qt::RightButton);
    QTest::mouseRelease(w.pscreen, Qt::RightButton);
    QVERIFY(!w.mnuGame->isVisible());

    const QPoint skin(210, 120);
    QCOMPARE(w.childAt(skin), nullptr);
    QTest::mousePress(&w, Qt::RightButton, {}, skin);
    QVERIFY(w.mnuGame->isVisible());
    w.mnuGame->hide();
  }

  // A left drag on the skin keeps the grip point under the pointer; one on a hot area does not
  // move the window.
  void Drag() {
    WindowUnderTest t;
    fMain& w = *t.Window;
    const QPoint start = w.pos();
    const QPoint grip = w.mapToGlobal(QPoint(210, 120));
    SendMouse(&w, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(w.Dragging);
    QCOMPARE(QPoint(w.DragX, w.DragY), QPoint(210, 120));
    SendMouse(&w, QEvent::MouseMove, grip + QPoint(37, -12), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(37, -12));
    SendMouse(&w, QEvent::MouseMove, grip + QPoint(-5, 40), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(-5, 40));
    // Moves with other buttons held as well do nothing.
    SendMouse(&w, QEvent::MouseMove, grip, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(w.pos(), start + QPoint(-5, 40));
    SendMouse(&w, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!w.Dragging);

    const QPoint before = w.pos();
    QTest::mousePress(w.lblBtnA, Qt::LeftButton);
    QVERIFY(!w.Dragging);
    QTest::mouseMove(w.lblBtnA, QPoint(30, 30));
    QTest::mouseRelease(w.lblBtnA, Qt::LeftButton);
    QCOMPARE(w.pos(), before);
  }

  // Power on: the first click stops and blanks; the second, with the power off, ends it all.
  void PowerSwitch() {
    WindowUnderTest t;
    fMain& w = *t.Window;
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());
    t.StartFromList("lcd");
    w.Timer1.Timer1_Timer();

    QTest::mouseClick(w.lblPower, Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(!w.Timer1.Enabled());
    QVERIFY(w.imgLED->isHidden());
    QVERIFY(AllPixels(w.pscreen->Picture(), ScreenView::Background));
    const int32_t pc = w.Emulator().State().PC;

    QTest::mouseClick(w.lblPower, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.Emulator().Patterns(), nullptr);
    QCOMPARE(w.Emulator().ScreenSurface(), nullptr);
    QCOMPARE(w.Emulator().State().PC, pc);  // nothing of the machine was reset
  }

  // A double-click on the switch with the power on switches off and closes.
  void PowerDoubleClick() {
    WindowUnderTest t;
    fMain& w = *t.Window;
    w.mnuLoad->trigger();
    QTest::mouseClick(w.lblPower, Qt::LeftButton);  // the double-click's first click
    QVERIFY(w.isVisible());
    QTest::mouseDClick(w.lblPower, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.Emulator().Patterns(), nullptr);
  }

  // A hot area's clicks: a click on release inside it, none for a release elsewhere; a
  // double-click is a press, a click, a press that is also the double-click, and no second click.
  void HotAreaClicks() {
    QWidget owner;
    owner.resize(100, 100);
    auto* area = new HotArea(&owner);
    area->setGeometry(10, 10, 30, 30);
    QSignalSpy downs(area, &HotArea::MouseDown);
    QSignalSpy ups(area, &HotArea::MouseUp);
    QSignalSpy clicks(area, &HotArea::Click);
    QSignalSpy doubles(area, &HotArea::DblClick);
    // Sent straight to the area, so no timing can turn two presses into a double-click.
    auto send = [area](QEvent::Type type, Qt::MouseButton button, QPointF at = QPointF(5, 5)) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
      QMouseEvent event(type, at, area->mapToGlobal(at), button, held, Qt::NoModifier);
      QApplication::sendEvent(area, &event);
    };

    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    send(QEvent::MouseButtonPress, Qt::RightButton);
    send(QEvent::MouseButtonRelease, Qt::RightButton);
    QCOMPARE(clicks.count(), 1);  // no click for the right button, but a press and release
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(80, 80));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(downs.count(), 3);
    QCOMPARE(ups.count(), 3);

    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(downs.count(), 5);
    QCOMPARE(ups.count(), 5);
  }

  // Every text of the splash and About boxes shows whole in its box, in whatever family the
  // system put in place of the one named (on a machine with only the common free fonts, the
  // substitutes are wider than the named ones).
  void BoxTextsFit() {
    frmSplash splash;
    QCOMPARE(splash.Texts().size(), size_t(6));
    for (const PlacedText& text : splash.Texts()) {
      const QRect inked = QFontMetrics(text.Font).boundingRect(text.Box, text.Flags, text.Text);
      QVERIFY2(text.Box.contains(inked), qPrintable(text.Text));
      QVERIFY2(text.Font.pointSizeF() >= 6, qPrintable(text.Text));
    }

    WindowUnderTest t;
    t.Window->mnuAbout->trigger();
    int texts = 0;
    for (const QLabel* label : t.Window->AboutBox()->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      ++texts;
      const QRect box = label->contentsRect();
      const QRect inked = label->fontMetrics().boundingRect(box, int(label->alignment()) | Qt::TextWordWrap, label->text());
      QVERIFY2(box.contains(inked), qPrintable(label->text()));
    }
    QCOMPARE(texts, 6);
  }

  // The About box's icon keeps the artwork's transparent background.
  void AboutIconIsTransparent() {
    WindowUnderTest t;
    t.Window->mnuAbout->trigger();
    const QLabel* icon = nullptr;
    for (const QLabel* label : t.Window->AboutBox()->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) icon = label;
    }
    QVERIFY(icon);
    const QImage picture = icon->pixmap().toImage();
    QVERIFY(picture.hasAlphaChannel());
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
  }

  // About twice gives one modeless box; OK and Escape close it. Exit ends the program.
  void AboutAndExit() {
    WindowUnderTest t;
    fMain& w = *t.Window;
    w.mnuAbout->trigger();
    w.mnuAbout->trigger();
    QCOMPARE(AboutBoxes(), 1);
    frmAbout* about = w.AboutBox();
    QCOMPARE(about->windowTitle(), QString("About Tandra"));
    QVERIFY(!about->isModal());
    QCOMPARE(about->size(), QSize(382, 219));
    QCOMPARE(about->cmdOK->text(), QString("OK"));
    QVERIFY(about->cmdOK->isDefault());
    QVERIFY(!about->findChildren<QLabel*>().isEmpty());
    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    QCOMPARE(AboutBoxes(), 0);
    w.mnuAbout->trigger();
    QCOMPARE(AboutBoxes(), 1);
    QTest::keyClick(about, Qt::Key_Escape);
    QCOMPARE(AboutBoxes(), 0);

    w.mnuAbout->trigger();
    w.mnuLoad->trigger();
    w.mnuExit->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(w.imgLED->isHidden());
    QCOMPARE(AboutBoxes(), 0);
    QCOMPARE(w.Emulator().Patterns(), nullptr);
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
