// The Controls dialog: a new key for each joypad input, the refusals, the defaults, and the
// window playing with the keys chosen.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/machine.h"
#include "shell/cartridge_list.h"
#include "shell/controls_dialog.h"
#include "shell/emulator_host.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

// Exercises the joypad key dialog on its own and then through the main window. The first two tests
// build a ControlsDialog straight from a KeyMap and a swap flag, drive its buttons and read the
// result back from Keys() and Awaiting(). The other two open it from the window's menu action,
// where accept() has to hand the new keys to the window and reject() must not. Widgets are reached
// by object name, so those names are part of what the tests rely on. Declaring the metatype lets
// JoypadInput be a data column that QFETCH can read.
Q_DECLARE_METATYPE(tandra::JoypadInput)

namespace {

// Gives null if no child has the composed name, so the dialog's object names must keep the form
// "key" plus JoypadInputName(input).
QPushButton* KeyButton(const ControlsDialog& dialog, JoypadInput input) {
  return dialog.findChild<QPushButton*>(QStringLiteral("key") + JoypadInputName(input));
}

QString Message(const ControlsDialog& dialog) { return dialog.findChild<QLabel*>("controlsMessage")->text(); }

}  // namespace

class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row starts from the default keys in a fresh dialog, so rows don't affect one another. A
  // refused key leaves the prompt showing and the wait on; an accepted one ends both.
  void NewKey_data() {
    QTest::addColumn<JoypadInput>("input");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");    // the input's key afterwards
    QTest::addColumn<QString>("message");  // part of the refusal; empty when taken
    QTest::addColumn<bool>("waiting");     // still waiting for a key afterwards
    QTest::newRow("a free key") << JoypadInput::A << int(Qt::Key_K) << "K" << "" << false;
    QTest::newRow("its own key") << JoypadInput::A << int(Qt::Key_Z) << "Z" << "" << false;
    QTest::newRow("a digit") << JoypadInput::Up << int(Qt::Key_8) << "8" << "" << false;
    // Qt gives the keypad's Enter a different code from Return; the dialog has to store it as
    // Return.
    QTest::newRow("keypad Enter for Start") << JoypadInput::Start << int(Qt::Key_Enter) << "Return" << "" << false;
    QTest::newRow("another input's key") << JoypadInput::A << int(Qt::Key_X) << "Press a key..."
                                         << "X is already the key of B." << true;
    QTest::newRow("Space, Select's key") << JoypadInput::Start << int(Qt::Key_Space) << "Press a key..."
                                         << "Space is already the key of Select." << true;
    QTest::newRow("L") << JoypadInput::A << int(Qt::Key_L) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("S") << JoypadInput::A << int(Qt::Key_S) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("R") << JoypadInput::A << int(Qt::Key_R) << "Press a key..." << "program's own keys" << true;
    // The row presses plain B without Shift: the letter itself is refused, not just the
    // combination.
    QTest::newRow("B of Shift+B") << JoypadInput::A << int(Qt::Key_B) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("D of Shift+D") << JoypadInput::B << int(Qt::Key_D) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("F of Shift+F") << JoypadInput::B << int(Qt::Key_F) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("F1") << JoypadInput::Up << int(Qt::Key_F1) << "Press a key..." << "program's own keys" << true;
    // The function key codes are consecutive, so n = 3 gives Key_F1 + 2, which is F3. The single
    // arg(n) fills every %1, and the whole sentence is checked here, not just a fragment.
    for (int n = 1; n <= 9; ++n) {
      QTest::addRow("F%d, the key of state slot %d", n, n)
          << JoypadInput::Down << int(Qt::Key_F1 + n - 1) << "Press a key..."
          << QStringLiteral("F%1 is one of the program's own keys: it loads state slot %1, and Shift+F%1 saves it.").arg(n)
          << true;
    }
    QTest::newRow("F12") << JoypadInput::Up << int(Qt::Key_F12) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("Backspace") << JoypadInput::Up << int(Qt::Key_Backspace) << "Press a key..." << "program's own keys"
                               << true;
    // Tab normally moves the focus; during the wait it must arrive as a key and be refused.
    QTest::newRow("Tab") << JoypadInput::Up << int(Qt::Key_Tab) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("plus") << JoypadInput::Up << int(Qt::Key_Plus) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("minus") << JoypadInput::Up << int(Qt::Key_Minus) << "Press a key..." << "program's own keys" << true;
    QTest::newRow("Shift") << JoypadInput::Up << int(Qt::Key_Shift) << "Press a key..." << "modifier" << true;
    QTest::newRow("Control") << JoypadInput::Up << int(Qt::Key_Control) << "Press a key..." << "modifier" << true;
    // Escape normally closes a dialog. Here it may only end the wait: the old key is shown again
    // and the dialog stays visible.
    QTest::newRow("Escape stops the wait") << JoypadInput::Up << int(Qt::Key_Escape) << "Up" << "" << false;
  }

  // The key goes where the window system sends it: to the button that was clicked.
  void NewKey() {
    QFETCH(JoypadInput, input);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(bool, waiting);
    ControlsDialog dialog(DefaultKeyMap(), false, nullptr);
    dialog.show();
    QPushButton* button = KeyButton(dialog, input);
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked before the key is sent, so a click that fails to start the wait isn't mistaken for a
    // key being refused.
    QCOMPARE(dialog.Awaiting(), std::optional<JoypadInput>(input));
    QCOMPARE(button->text(), QString("Press a key..."));
    QTest::keyClick(button, Qt::Key(key));
    QCOMPARE(button->text(), shown);
    // An empty expectation needs its own check, because contains("") is true for any text.
    QVERIFY2(message.isEmpty() ? Message(dialog).isEmpty() : Message(dialog).contains(message), qPrintable(Message(dialog)));
    QCOMPARE(dialog.Awaiting().has_value(), waiting);
    QVERIFY(dialog.isVisible());
    KeyMap expected = DefaultKeyMap();
    // Escape also has an empty message but stores nothing, so it is excluded. For A and K only A's
    // entry changes; comparing whole maps also catches a change to any other input.
    if (message.isEmpty() && key != Qt::Key_Escape) expected[static_cast<int>(input)] = key == Qt::Key_Enter ? Qt::Key_Return : key;
    QVERIFY(dialog.Keys() == expected);
  }

  void RestoreDefaults() {
    KeyMap keys = DefaultKeyMap();
    keys[static_cast<int>(JoypadInput::A)] = Qt::Key_K;
    ControlsDialog dialog(keys, true, nullptr);
    dialog.show();
    QCOMPARE(KeyButton(dialog, JoypadInput::A)->text(), QString("K"));
    QVERIFY(dialog.GamepadSwapsAB());
    // Leaves B waiting, so restoring must also end the wait and replace the prompt with X.
    QTest::mouseClick(KeyButton(dialog, JoypadInput::B), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("restoreDefaults"), Qt::LeftButton);
    QVERIFY(dialog.Keys() == DefaultKeyMap());
    QVERIFY(!dialog.Awaiting());
    QCOMPARE(KeyButton(dialog, JoypadInput::A)->text(), QString("Z"));
    QCOMPARE(KeyButton(dialog, JoypadInput::B)->text(), QString("X"));
  }

  // From the menu: the game waits while the dialog is open; once accepted, the new key is the
  // input's and the old one does nothing; Enter in the list still starts a cartridge.
  void OnTheWindow() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    WriteCartridge(t.Folder(), "loop.gb", LoopProgram());
    t.StartFromList("loop");
    QVERIFY(w.FrameTimer().Enabled());
    // trigger() has to return with the dialog still open, or the clicks below would never be
    // reached.
    w.findChild<QAction*>("controlsAction")->trigger();
    auto* dialog = w.findChild<ControlsDialog*>("controlsDialog");
    QVERIFY(dialog);
    QVERIFY(!w.FrameTimer().Enabled());
    QTest::mouseClick(KeyButton(*dialog, JoypadInput::Start), Qt::LeftButton);
    QTest::keyClick(KeyButton(*dialog, JoypadInput::Start), Qt::Key_M);
    QTest::mouseClick(dialog->findChild<QCheckBox*>("swapAB"), Qt::LeftButton);
    dialog->accept();
    QVERIFY(w.FrameTimer().Enabled());

    // A reference to the live machine, so each later check sees the current buttons.
    const Machine& m = w.Emulator().State();
    QTest::keyPress(&w, Qt::Key_M);
    // 8 is Start's bit, set alone while M is held.
    QCOMPARE(m.JoyButtons, 8);
    QTest::keyRelease(&w, Qt::Key_M);
    QCOMPARE(m.JoyButtons, 0);
    QTest::keyPress(&w, Qt::Key_Return);
    QCOMPARE(m.JoyButtons, 0);
    QTest::keyRelease(&w, Qt::Key_Return);

    WriteCartridge(t.Folder(), "other.gb", LoopProgram(), 'T', 7);
    t.StartFromList("other");
    QVERIFY(w.FrameTimer().Enabled());
    QVERIFY(!t.Ui().cartridgeList->isVisible());
  }

  // Cancel keeps the keys the window had.
  void Cancelled() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    w.findChild<QAction*>("controlsAction")->trigger();
    auto* dialog = w.findChild<ControlsDialog*>("controlsDialog");
    // K is free, so the dialog takes it and reject() has a real change to discard.
    QTest::mouseClick(KeyButton(*dialog, JoypadInput::A), Qt::LeftButton);
    QTest::keyClick(KeyButton(*dialog, JoypadInput::A), Qt::Key_K);
    dialog->reject();
    QVERIFY(w.Keys() == DefaultKeyMap());
  }
};

// With Q_OBJECT in a .cpp file, the moc output has to be included after the class.
TANDRA_WINDOW_TEST(ControlsTest, "controls");
#include "controls_test.moc"
