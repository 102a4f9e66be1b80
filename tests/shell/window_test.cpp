// Start-up and the main window: the splash box first, the load step, the controls in place and
// order, the menu, dragging, the power switch, About and Exit.

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <cmath>
#include <QTest>

#include "core/machine.h"
#include "shell/about_box.h"
#include "shell/cartridge_list.h"
#include "shell/command_line.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell/screen_view.h"
#include "shell/splash_box.h"
#include "shell/start_up.h"
#include "shell_test_support.h"
#include "video/flip_table.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// Notes, as the windows come and go, what else was true at that moment.
class StartUpWatcher : public QObject {
 public:
  QStringList Order;
  bool SplashUpWhenMainShown = false;
  bool MainUpWhenSplashClosed = false;
  SplashBox* Splash = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (qobject_cast<MainWindow*>(watched)) {
        Order << "main shown";
        SplashUpWhenMainShown = Splash->isVisible();
      } else if (watched == Splash) {
        Order << "splash shown";
      }
    } else if (event->type() == QEvent::Hide && watched == Splash) {
      Order << "splash closed";
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWindow*>(top)) MainUpWhenSplashClosed = main->isVisible();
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
  for (QWidget* top : QApplication::topLevelWidgets()) count += qobject_cast<AboutBox*>(top) && top->isVisible();
  return count;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void StartUpOrder() {
    StartUpWatcher watcher;
    SplashBox splash;
    watcher.Splash = &splash;
    qApp->installEventFilter(&watcher);
    std::unique_ptr<MainWindow> window = StartUp(splash);
    qApp->removeEventFilter(&watcher);

    QCOMPARE(watcher.Order, (QStringList{"splash shown", "main shown", "splash closed"}));
    QVERIFY(watcher.SplashUpWhenMainShown);
    QVERIFY(watcher.MainUpWhenSplashClosed);
    QCOMPARE(FlipTable[1], int16_t(128));

    MainWindow& w = *window;

    const Controls c(w);
    QCOMPARE(w.windowTitle(), QString("Tandra"));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w.size(), QSize(233, 386));
    QCOMPARE(w.mask(), QRegion(3, 22, 230, 364));
    QTest::mousePress(&w, Qt::RightButton, {}, QPoint(210, 120));  // the menu works from the start
    QVERIFY(c.gameMenu->isVisible());
    c.gameMenu->hide();
    QCOMPARE(w.FrameTimer().Interval(), 33);
    QVERIFY(!w.FrameTimer().Enabled());
    // Nothing ran: the CPU was never even reset.
    QCOMPARE(w.Emulator().State().PC, 0);
    QCOMPARE(w.Emulator().Frame(), nullptr);
    QVERIFY(AllPixels(c.screenView->Picture(), ScreenView::Background));
    QCOMPARE(w.frameGeometry().center(), w.screen()->availableGeometry().center());
  }

  // Every control lies over its part of the skin artwork, read from the artwork itself: the screen
  // area is the screen glass, each hot area covers the shape the user aims at (centred on it within
  // a few pixels), and each pressed overlay sits exactly where its picture was cut from the skin.
  // The controls are stacked from back to front in this order, with their start visibility.
  void ControlsInPlace() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    QSvgRenderer skin(QStringLiteral(":/art/skin.svg"));
    QVERIFY(skin.isValid());
    auto shape = [&](const char* id) { return skin.transformForElement(id).mapRect(skin.boundsOnElement(id)); };
    auto cutFrom = [](const char* art) { return QSvgRenderer(QStringLiteral(":/art/%1.svg").arg(art)).viewBoxF(); };

    enum class Over { Exactly, Covering };
    const struct {
      const char* Name;
      QRectF Art;
      Over How;
      bool Shown;
    } table[] = {
        {"screenView", shape("screenGlass"), Over::Exactly, true},
        {"speedLabel", {}, Over::Covering, false},
        {"padUpPressed", cutFrom("ju"), Over::Exactly, false},
        {"padDownPressed", cutFrom("jd"), Over::Exactly, false},
        {"padRightPressed", cutFrom("jr"), Over::Exactly, false},
        {"padLeftPressed", cutFrom("jl"), Over::Exactly, false},
        {"buttonB", shape("buttonBFace"), Over::Covering, true},
        {"buttonA", shape("buttonAFace"), Over::Covering, true},
        {"startButton", shape("startPill"), Over::Covering, true},
        {"selectButton", shape("selectPill"), Over::Covering, true},
        {"buttonAPressed", cutFrom("btn_a"), Over::Exactly, false},
        {"buttonBPressed", cutFrom("btn_b"), Over::Exactly, false},
        {"powerLed", cutFrom("led"), Over::Exactly, false},
        {"namePlate", shape("namePlate"), Over::Covering, true},
        {"powerSwitch", shape("powerSwitch"), Over::Covering, true},
    };
    QStringList stacking;
    for (QObject* child : w.children()) {
      if (child->isWidgetType() && !qobject_cast<QMenu*>(child) && !child->objectName().isEmpty()) {
        stacking << child->objectName();
      }
    }
    QStringList expected;
    std::vector<QRect> hotAreas;
    for (const auto& row : table) {
      expected << row.Name;
      auto* control = w.findChild<QWidget*>(row.Name, Qt::FindDirectChildrenOnly);
      QVERIFY2(control, row.Name);
      QVERIFY2(control->isVisible() == row.Shown, row.Name);
      const QRect place = control->geometry();
      if (row.Art.isEmpty()) continue;
      if (row.How == Over::Exactly) {
        QVERIFY2(QRectF(place) == row.Art, row.Name);
      } else {
        // A stroke may reach half a pixel past a shape's geometry.
        QVERIFY2(QRectF(place).adjusted(-1, -1, 1, 1).contains(row.Art), row.Name);
        const QPointF offCentre = QRectF(place).center() - row.Art.center();
        QVERIFY2(std::hypot(offCentre.x(), offCentre.y()) <= 4, row.Name);
        hotAreas.push_back(place);
      }
    }
    QCOMPARE(stacking, expected);

    // The list and its caption lie inside the screen area; the speed figure lies on the body,
    // inside the window's shape, clear of every hot area.
    QCOMPARE(c.cartridgeList->parentWidget(), c.screenView);
    QCOMPARE(c.listCaption->parentWidget(), c.screenView);
    for (const QWidget* inside : {static_cast<QWidget*>(c.cartridgeList), static_cast<QWidget*>(c.listCaption)}) {
      QVERIFY(c.screenView->rect().contains(inside->geometry()));
    }
    QVERIFY(c.listCaption->geometry().bottom() < c.cartridgeList->geometry().top());
    const QRect speed = c.speedLabel->geometry();
    QVERIFY(w.mask().boundingRect().contains(speed));
    for (const QRect& area : hotAreas) QVERIFY(!area.intersects(speed));
    QVERIFY(speed.top() > shape("selectPill").bottom());
    QCOMPARE(c.listCaption->text(), QString("Select Cartridge:"));
    QCOMPARE(c.speedLabel->text(), QString("0.00 fps"));
  }

  // The game entries in order, then the view's, the state slots' and the replays'; the right
  // button opens the menu on the skin only.
  void Menu() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    QStringList entries;
    for (QAction* action : c.gameMenu->actions()) entries << (action->isSeparator() ? "-" : action->text());
    QCOMPARE(entries, (QStringList{"&Select Game", "&Reset", "E&xit", "-", "&Open...", "Rec&ent", "-", "&Controls...",
                                   "Reset Se&ttings", "&About", "-", "&Zoom", "&Full Screen\tF11", "Fast For&ward Speed", "-",
                                   "Sa&ve State",
                                   "&Load State", "-", "Save Re&play...", "Open Repla&y..."}));
    QVERIFY(c.gameMenu->actions()[3]->isSeparator());

    QTest::mousePress(c.buttonA, Qt::RightButton);
    QTest::mouseRelease(c.buttonA, Qt::RightButton);
    QTest::mousePress(c.screenView, Qt::RightButton);
    QTest::mouseRelease(c.screenView, Qt::RightButton);
    QVERIFY(!c.gameMenu->isVisible());

    const QPoint skin(210, 120);
    QCOMPARE(w.childAt(skin), nullptr);
    QTest::mousePress(&w, Qt::RightButton, {}, skin);
    QVERIFY(c.gameMenu->isVisible());
    c.gameMenu->hide();
  }

  // A left drag on the skin keeps the grip point under the pointer; one on a hot area does not
  // move the window.
  void Drag() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    const QPoint start = w.pos();
    const QPoint grip = w.mapToGlobal(QPoint(210, 120));
    SendMouse(&w, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&w, QEvent::MouseMove, grip + QPoint(37, -12), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(37, -12));
    SendMouse(&w, QEvent::MouseMove, grip + QPoint(-5, 40), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(-5, 40));
    // Moves with other buttons held as well do nothing.
    SendMouse(&w, QEvent::MouseMove, grip, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(w.pos(), start + QPoint(-5, 40));
    SendMouse(&w, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    // After the release, moves no longer drag.
    SendMouse(&w, QEvent::MouseMove, grip + QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(-5, 40));

    const QPoint before = w.pos();
    QTest::mousePress(c.buttonA, Qt::LeftButton);
    QTest::mouseMove(c.buttonA, QPoint(30, 30));
    SendMouse(&w, QEvent::MouseMove, w.mapToGlobal(QPoint(60, 60)), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(c.buttonA, Qt::LeftButton);
    QCOMPARE(w.pos(), before);
  }

  // A move starts only once the pointer has gone the drag distance with the left button held, by
  // the window system when it takes moves over or by the window itself: a click, however quick,
  // starts none (a system move started by a press already released would hold the pointer until
  // the next click). Once started, a drag asks the window system only once.
  void DragStartsPastTheDragDistance() {
    const int distance = QApplication::startDragDistance();
    QVERIFY(distance >= 2);
    struct Case {
      const char* Name;
      QPoint Motion;  // from the press to the release, with the button held
      bool Starts;
    };
    const Case cases[] = {
        {"click", {}, false},
        {"below the distance", {distance - 1, 0}, false},
        {"below the distance, slanting", {-(distance / 2), distance - 1 - distance / 2}, false},
        {"at the distance", {0, distance}, true},
        {"past it, slanting", {distance, -distance}, true},
        {"far", {-60, 45}, true},
    };
    for (const Case& c : cases) {
      for (const bool systemTakesIt : {true, false}) {
        const QString row = QString("%1, %2").arg(c.Name, systemTakesIt ? "system move" : "own move");
        WindowUnderTest t;
        MainWindow& w = *t.Window;
        int asked = 0;
        w.SetSystemMove([&] {
          ++asked;
          return systemTakesIt;
        });
        const QPoint start = w.pos();
        const QPoint grip = w.mapToGlobal(QPoint(120, 210));
        QCOMPARE(w.childAt(QPoint(120, 210)), nullptr);
        SendMouse(&w, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        QVERIFY2(asked == 0, qPrintable(row));  // the press alone starts nothing
        if (!c.Motion.isNull()) {
          SendMouse(&w, QEvent::MouseMove, grip + c.Motion, Qt::NoButton, Qt::LeftButton);
        }
        QVERIFY2(asked == (c.Starts ? 1 : 0), qPrintable(row));
        // Started, the window has caught up with the pointer, the grip point under it.
        QVERIFY2(w.pos() == start + (c.Starts ? c.Motion : QPoint()), qPrintable(row));
        // Further motion in the same drag: the window system has it already, or the window follows.
        QPoint released = grip + c.Motion;
        if (c.Starts) {
          released += QPoint(7, 3);
          SendMouse(&w, QEvent::MouseMove, released, Qt::NoButton, Qt::LeftButton);
          QVERIFY2(asked == 1, qPrintable(row));
          QVERIFY2(w.pos() == start + (systemTakesIt ? c.Motion : released - grip), qPrintable(row));
        }
        SendMouse(&w, QEvent::MouseButtonRelease, released, Qt::LeftButton, Qt::NoButton);
        // With no button held, the pointer's moves start nothing.
        const int askedBefore = asked;
        const QPoint placed = w.pos();
        SendMouse(&w, QEvent::MouseMove, grip + QPoint(60, 50), Qt::NoButton, Qt::NoButton);
        QVERIFY2(asked == askedBefore && w.pos() == placed, qPrintable(row));
      }
    }
  }

  // Power on: the first click stops and blanks; the second, with the power off, ends it all.
  void PowerSwitch() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());
    t.StartFromList("lcd");
    w.FrameTimer().Tick();

    QTest::mouseClick(c.powerSwitch, Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(!w.FrameTimer().Enabled());
    QVERIFY(c.powerLed->isHidden());
    QVERIFY(AllPixels(c.screenView->Picture(), ScreenView::Background));
    const int32_t pc = w.Emulator().State().PC;

    QTest::mouseClick(c.powerSwitch, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.Emulator().Frame(), nullptr);
    QCOMPARE(w.Emulator().State().PC, pc);  // nothing of the machine was reset
  }

  // A double-click on the switch with the power on switches off and closes.
  void PowerDoubleClick() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());
    t.StartFromList("lcd");
    c.selectGameAction->trigger();
    QVERIFY(w.Emulator().Frame() != nullptr);
    QTest::mouseClick(c.powerSwitch, Qt::LeftButton);  // the double-click's first click
    QVERIFY(w.isVisible());
    QTest::mouseDClick(c.powerSwitch, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.Emulator().Frame(), nullptr);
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
    SplashBox splash;
    QCOMPARE(splash.Texts().size(), size_t(6));
    for (const PlacedText& text : splash.Texts()) {
      const QRect inked = QFontMetrics(text.Font).boundingRect(text.Box, text.Flags, text.Text);
      QVERIFY2(text.Box.contains(inked), qPrintable(text.Text));
      QVERIFY2(text.Font.pointSizeF() >= 6, qPrintable(text.Text));
    }

    WindowUnderTest t;
    t.Ui().aboutAction->trigger();
    int texts = 0;
    for (const QLabel* label : t.Window->About()->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      ++texts;
      const QRect box = label->contentsRect();
      const QRect inked = label->fontMetrics().boundingRect(box, int(label->alignment()) | Qt::TextWordWrap, label->text());
      QVERIFY2(box.contains(inked), qPrintable(label->text()));
    }
    QCOMPARE(texts, 6);
  }

  // The About box names the version that --version prints and the package carries.
  void AboutNamesTheProgramVersion() {
    WindowUnderTest t;
    t.Ui().aboutAction->trigger();
    const QString version = VersionText().trimmed().section(QLatin1Char(' '), 1);
    QVERIFY(!version.isEmpty());
    QStringList texts;
    for (const QLabel* label : t.Window->About()->findChildren<QLabel*>()) texts << label->text();
    QVERIFY2(texts.contains(QStringLiteral("Version:   ") + version), qPrintable(texts.join(QLatin1Char('|'))));
  }

  // The About box's icon keeps the artwork's transparent background.
  void AboutIconIsTransparent() {
    WindowUnderTest t;
    t.Ui().aboutAction->trigger();
    const QLabel* icon = nullptr;
    for (const QLabel* label : t.Window->About()->findChildren<QLabel*>()) {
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
    MainWindow& w = *t.Window;
    const Controls c(w);
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());
    t.StartFromList("lcd");
    QVERIFY(w.Emulator().Frame() != nullptr);
    c.aboutAction->trigger();
    c.aboutAction->trigger();
    QCOMPARE(AboutBoxes(), 1);
    AboutBox* about = w.About();
    QCOMPARE(about->windowTitle(), QString("About Tandra"));
    QVERIFY(!about->isModal());
    QCOMPARE(about->size(), QSize(382, 219));
    QCOMPARE(about->findChild<QPushButton*>("okButton")->text(), QString("OK"));
    QVERIFY(about->findChild<QPushButton*>("okButton")->isDefault());
    QVERIFY(!about->findChildren<QLabel*>().isEmpty());
    QTest::mouseClick(about->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QCOMPARE(AboutBoxes(), 0);
    c.aboutAction->trigger();
    QCOMPARE(AboutBoxes(), 1);
    QTest::keyClick(about, Qt::Key_Escape);
    QCOMPARE(AboutBoxes(), 0);

    c.aboutAction->trigger();
    c.selectGameAction->trigger();
    c.exitAction->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(c.powerLed->isHidden());
    QCOMPARE(AboutBoxes(), 0);
    QCOMPARE(w.Emulator().Frame(), nullptr);
  }
};

TANDRA_WINDOW_TEST(WindowTest, "window");
#include "window_test.moc"
