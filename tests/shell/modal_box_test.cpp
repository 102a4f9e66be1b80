// The program's real modal boxes (a refused cartridge, the break report, the breakpoint entry)
// take the keyboard and the mouse while they are open: every joypad input comes up when a box
// blocks the window, wherever its key or button is let go, and the list the user left behind must
// not keep the keys. Another window taking the activation releases them the same way.

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QListWidget>
#include <QTest>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

enum class Box { RefusedCartridge, BreakReport, BreakpointEntry };
// Where the key held into the box is let go: in the box, or at the window the box blocks, as a
// key-up that reaches the window system's window before the box has the focus does (Qt hands
// such an event to no widget at all).
enum class KeyUp { InsideTheBox, AtTheBlockedWindow };

// Notes the value of a joypad variable at the moment a modal box blocks the window.
class BlockWatcher final : public QObject {
 public:
  BlockWatcher(QWidget* window, const int32_t& variable) : Variable(variable) { window->installEventFilter(this); }
  int32_t HeldWhenBlocked = -1;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked) HeldWhenBlocked = Variable;
    return false;
  }

 private:
  const int32_t& Variable;
};

void WriteTooLarge(const QDir& folder, const QString& name) {
  QFile big(folder.filePath(name));
  QVERIFY(big.open(QIODevice::WriteOnly));
  QVERIFY(big.resize(8 * 1024 * 1024 + 1));
}

void SelectEntry(MainWindow& w, const QString& entry) {
  const Controls c(w);
  const QList<QListWidgetItem*> found = c.cartridgeList->findItems(entry, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  c.cartridgeList->setCurrentItem(found.front());
}

}  // namespace

Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(KeyUp)

class ModalBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void KeyUpInsideABox_data() {
    QTest::addColumn<Box>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("directions");
    QTest::addColumn<int>("bit");
    QTest::addColumn<KeyUp>("upAt");
    for (const KeyUp upAt : {KeyUp::InsideTheBox, KeyUp::AtTheBlockedWindow}) {
      const char* where = upAt == KeyUp::InsideTheBox ? "up in the box" : "up at the blocked window";
      QTest::addRow("Enter that started a refused cartridge, %s", where)
          << Box::RefusedCartridge << int(Qt::Key_Return) << false << 8 << upAt;
      QTest::addRow("Z held into the break report, %s", where) << Box::BreakReport << int(Qt::Key_Z) << false << 1 << upAt;
      QTest::addRow("Right held into the breakpoint entry, %s", where)
          << Box::BreakpointEntry << int(Qt::Key_Right) << true << 1 << upAt;
    }
  }

  // The key goes down on the window, the box opens, the key comes up inside the box or at the
  // blocked window, the box is closed: the joypad bit is clear and the next game starts with
  // nothing held.
  void KeyUpInsideABox() {
    QFETCH(Box, box);
    QFETCH(int, key);
    QFETCH(bool, directions);
    QFETCH(int, bit);
    QFETCH(KeyUp, upAt);

    WindowUnderTest t(BoxKind::Real);
    MainWindow& w = *t.Window;
    const Controls c(w);
    const Machine& m = w.Emulator().State();
    const int32_t& variable = directions ? m.JoyDirections : m.JoyButtons;
    WriteCartridge(t.Folder(), "good.gb", LoopProgram());
    WriteTooLarge(t.Folder(), "big.gb");

    const BlockWatcher watcher(&w, variable);
    ModalBoxWorker worker;
    worker.Actions.push_back([&](QWidget* openBox) {
      if (upAt == KeyUp::AtTheBlockedWindow) {
        QTest::keyRelease(w.windowHandle(), Qt::Key(key));
      } else {
        QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : openBox, Qt::Key(key));
      }
    });

    switch (box) {
      case Box::RefusedCartridge:
        c.selectGameAction->trigger();
        SelectEntry(w, "big");
        QTest::keyPress(c.cartridgeList, Qt::Key(key));
        break;
      case Box::BreakReport:
        t.StartFromList("good");
        QTest::keyRelease(&w, Qt::Key_Return);
        QVERIFY(w.Emulator().SetBreakAddress("0x102"));
        QTest::keyPress(&w, Qt::Key(key));
        w.FrameTimer().Tick();
        break;
      case Box::BreakpointEntry:
        QTest::keyPress(&w, Qt::Key(key));
        QTest::keyClick(&w, 'B', Qt::ShiftModifier);
        break;
    }
    QCOMPARE(worker.Texts.size(), 1);
    QCOMPARE(watcher.HeldWhenBlocked, bit);
    QCOMPARE(variable, 0);
    for (const OverlayImage* overlay : {c.padRightPressed, c.buttonAPressed}) QVERIFY(overlay->isHidden());

    t.StartFromList("good");
    QTest::keyRelease(c.cartridgeList, Qt::Key_Return);
    QCOMPARE(m.JoyButtons + m.JoyDirections, 0);
  }

  // A hot area held with the mouse when the break report opens, let go while it is open: the
  // window never sees that release, the box has it, and A must still come up.
  void MouseUpInsideABox() {
    WindowUnderTest t(BoxKind::Real);
    MainWindow& w = *t.Window;
    const Controls c(w);
    const Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "good.gb", LoopProgram());
    t.StartFromList("good");
    QTest::keyRelease(c.cartridgeList, Qt::Key_Return);
    QVERIFY(w.Emulator().SetBreakAddress("0x102"));

    // Through the window system, as a real pointer would come, so that the box's blocking applies.
    const QPoint onA = c.buttonA->geometry().center();
    ModalBoxWorker worker;
    worker.Actions.push_back([&](QWidget*) { QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, onA); });
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, onA);
    QCOMPARE(m.JoyButtons, 1);
    w.FrameTimer().Tick();
    QCOMPARE(worker.Texts, QStringList{"Break at: 102"});
    QCOMPARE(m.JoyButtons, 0);
    QVERIFY(c.buttonAPressed->isHidden());
  }

  // Keys and mouse buttons hold inputs, then another window takes the activation: everything
  // comes up, overlays included, though no key or button was let go on the window.
  void AnotherWindowActivatedReleasesEverything() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    const Machine& m = w.Emulator().State();
    QVERIFY(w.isActiveWindow());
    QTest::keyPress(&w, Qt::Key_Right);
    QTest::keyPress(&w, Qt::Key_Return);
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, c.buttonA->geometry().center());
    QCOMPARE(m.JoyDirections, 1);
    QCOMPARE(m.JoyButtons, 8 | 1);
    QVERIFY(c.padRightPressed->isVisible() && c.buttonAPressed->isVisible());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!w.isActiveWindow());
    QCOMPARE(m.JoyDirections, 0);
    QCOMPARE(m.JoyButtons, 0);
    QVERIFY(c.padRightPressed->isHidden() && c.buttonAPressed->isHidden());
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, c.buttonA->geometry().center());
    QCOMPARE(m.JoyButtons, 0);
  }

  // After a refused cartridge and a good one picked with the keys, the hidden list takes no key:
  // Up and Enter during play are the joypad's and nothing else.
  void HiddenListTakesNoKeys() {
    WindowUnderTest t(BoxKind::Real);
    MainWindow& w = *t.Window;
    const Controls c(w);
    Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "good.gb", LoopProgram(), 'G', 0x44);
    WriteTooLarge(t.Folder(), "big.gb");

    ModalBoxWorker worker;
    worker.Actions.push_back([](QWidget*) { TypeKey(Qt::Key_Return); });
    c.selectGameAction->trigger();
    SelectEntry(w, "big");
    TypeKey(Qt::Key_Return);
    QCOMPARE(worker.Texts.size(), 1);
    QVERIFY(c.cartridgeList->isVisible());

    // The user picks the good one before the window manager has handed the activation back.
    SelectEntry(w, "good");
    const int goodRow = c.cartridgeList->currentRow();
    QTest::keyClick(c.cartridgeList, Qt::Key_Return);
    QVERIFY(c.cartridgeList->isHidden());
    QVERIFY(w.FrameTimer().Enabled());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.focusWidget() != c.cartridgeList);  // the window does not keep the hidden list as its focus
    w.FrameTimer().Tick();

    PressKey(Qt::Key_Up);
    QCOMPARE(m.JoyDirections, 4);
    ReleaseKey(Qt::Key_Up);
    PressKey(Qt::Key_Return);
    QCOMPARE(m.JoyButtons, 8);
    ReleaseKey(Qt::Key_Return);
    QCOMPARE(m.JoyButtons, 0);
    QCOMPARE(worker.Texts.size(), 1);  // no second "Cannot load" box

    // Even keys that reach the hidden list itself are the joypad's only.
    QTest::keyClick(c.cartridgeList, Qt::Key_Up);
    QTest::keyPress(c.cartridgeList, Qt::Key_Return);
    QCOMPARE(m.JoyButtons, 8);
    QTest::keyRelease(c.cartridgeList, Qt::Key_Return);
    QCOMPARE(worker.Texts.size(), 1);
    QVERIFY(c.cartridgeList->isHidden());
    QCOMPARE(c.cartridgeList->currentRow(), goodRow);
    QVERIFY(w.FrameTimer().Enabled());
    QCOMPARE(ReadMem(m, 0x0150), 0x44);  // still the good game
  }
};

TANDRA_WINDOW_TEST(ModalBoxTest, "modal_box");
#include "modal_box_test.moc"
