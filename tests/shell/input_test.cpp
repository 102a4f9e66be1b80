// The keyboard and mouse on the main window: the joypad, the character keys, the breakpoint
// entry and report, and the speed figure.

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <deque>

#include "core/machine.h"
#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

enum class Via { Key, Mouse };

}  // namespace

Q_DECLARE_METATYPE(Via)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

QWidget* Named(MainWindow& w, const QString& name) {
  if (name.isEmpty()) return nullptr;
  return w.findChild<QWidget*>(name);
}

// Feeds the pacer a clock whose readings make each tick take the given time.
void RunTicks(MainWindow& w, const std::vector<double>& tickMilliseconds) {
  auto readings = std::make_shared<std::deque<double>>();
  double now = 1000;
  for (double spent : tickMilliseconds) {
    readings->push_back(now);
    readings->push_back(now + spent);
    now += 50;
  }
  w.FrameTimer().SetClock([readings] {
    const double reading = readings->front();
    readings->pop_front();
    return reading;
  });
  for (size_t i = 0; i < tickMilliseconds.size(); ++i) w.FrameTimer().Tick();
}

// 60 tick times that add up exactly (in binary) to total: 59 of `each`, the rest in the last.
std::vector<double> SixtyTicks(double each, double total) {
  std::vector<double> ticks(59, each);
  ticks.push_back(total - 59 * each);
  return ticks;
}

}  // namespace

class InputTest : public QObject {
  Q_OBJECT

 private slots:
  void Joypad_data() {
    QTest::addColumn<Via>("via");
    QTest::addColumn<int>("code");  // key code, or mouse button
    QTest::addColumn<QString>("hotArea");
    QTest::addColumn<bool>("directions");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("overlay");

    QTest::newRow("Right") << Via::Key << int(Qt::Key_Right) << "" << true << 1 << "padRightPressed";
    QTest::newRow("Left") << Via::Key << int(Qt::Key_Left) << "" << true << 2 << "padLeftPressed";
    QTest::newRow("Up") << Via::Key << int(Qt::Key_Up) << "" << true << 4 << "padUpPressed";
    QTest::newRow("Down") << Via::Key << int(Qt::Key_Down) << "" << true << 8 << "padDownPressed";
    QTest::newRow("Z is A") << Via::Key << int(Qt::Key_Z) << "" << false << 1 << "buttonAPressed";
    QTest::newRow("X is B") << Via::Key << int(Qt::Key_X) << "" << false << 2 << "buttonBPressed";
    QTest::newRow("Space is Select") << Via::Key << int(Qt::Key_Space) << "" << false << 4 << "";
    QTest::newRow("Enter is Start") << Via::Key << int(Qt::Key_Return) << "" << false << 8 << "";
    QTest::newRow("keypad Enter is Start") << Via::Key << int(Qt::Key_Enter) << "" << false << 8 << "";
    QTest::newRow("mouse A") << Via::Mouse << int(Qt::LeftButton) << "buttonA" << false << 1 << "buttonAPressed";
    QTest::newRow("mouse B") << Via::Mouse << int(Qt::LeftButton) << "buttonB" << false << 2 << "buttonBPressed";
    QTest::newRow("mouse Select") << Via::Mouse << int(Qt::LeftButton) << "selectButton" << false << 4 << "";
    QTest::newRow("right button on Start") << Via::Mouse << int(Qt::RightButton) << "startButton" << false << 8 << "";
  }

  // Each input sets its one bit while held and shows its overlay; release clears and hides.
  void Joypad() {
    QFETCH(Via, via);
    QFETCH(int, code);
    QFETCH(QString, hotArea);
    QFETCH(bool, directions);
    QFETCH(int, bit);
    QFETCH(QString, overlay);

    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    const Machine& m = w.Emulator().State();
    const int32_t& variable = directions ? m.JoyDirections : m.JoyButtons;
    const int32_t& other = directions ? m.JoyButtons : m.JoyDirections;
    QWidget* image = Named(w, overlay);
    const QWidget* overlays[] = {c.padUpPressed, c.padDownPressed, c.padRightPressed, c.padLeftPressed, c.buttonAPressed, c.buttonBPressed};

    auto press = [&] {
      if (via == Via::Key) QTest::keyPress(&w, Qt::Key(code));
      else QTest::mousePress(Named(w, hotArea), Qt::MouseButton(code));
    };
    auto release = [&] {
      if (via == Via::Key) QTest::keyRelease(&w, Qt::Key(code));
      else QTest::mouseRelease(Named(w, hotArea), Qt::MouseButton(code));
    };

    press();
    QCOMPARE(variable, bit);
    QCOMPARE(other, 0);
    for (const QWidget* o : overlays) QCOMPARE(o->isVisible(), o == image);
    press();  // a repeated press keeps the bit
    QCOMPARE(variable, bit);
    release();
    QCOMPARE(variable, 0);
    if (image) QVERIFY(!image->isVisible());
    QVERIFY(w.FrameTimer().Enabled() == false);  // no joypad input starts anything
  }

  // Opposite directions together; keyboard and mouse share a bit, so the first release wins;
  // a release that ends outside the hot area still reaches it.
  void JoypadSharing() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    const Machine& m = w.Emulator().State();

    QTest::keyPress(&w, Qt::Key_Left);
    QTest::keyPress(&w, Qt::Key_Right);
    QCOMPARE(m.JoyDirections, 3);
    QTest::keyRelease(&w, Qt::Key_Left);
    QCOMPARE(m.JoyDirections, 1);
    QTest::keyRelease(&w, Qt::Key_Right);

    QTest::keyPress(&w, Qt::Key_Z);
    QTest::mousePress(c.buttonA, Qt::LeftButton);
    QCOMPARE(m.JoyButtons, 1);
    QTest::mouseRelease(c.buttonA, Qt::LeftButton, {}, QPoint(200, 200));  // far outside it
    QCOMPARE(m.JoyButtons, 0);  // released, though Z is still down
    QVERIFY(c.buttonAPressed->isHidden());
    QTest::keyRelease(&w, Qt::Key_Z);

    // A key repeat brings no release between its presses.
    QTest::keyPress(&w, Qt::Key_X);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&w, &repeatRelease);
    QCOMPARE(m.JoyButtons, 2);
    QTest::keyRelease(&w, Qt::Key_X);
    QCOMPARE(m.JoyButtons, 0);
  }

  // The focused list gets every key after the window: Down presses the joypad and moves the
  // selection; Enter presses Start and starts the selected cartridge.
  void KeysReachWindowBeforeList() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    const Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "only.gb", LoopProgram());
    QTest::keyClick(&w, Qt::Key_L);
    QVERIFY(c.cartridgeList->hasFocus());
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(210, 120));  // on the skin
    QVERIFY(c.cartridgeList->hasFocus());

    QTest::keyPress(c.cartridgeList, Qt::Key_Down);
    QCOMPARE(m.JoyDirections, 8);
    QVERIFY(c.padDownPressed->isVisible());
    QCOMPARE(c.cartridgeList->currentRow(), 0);
    QCOMPARE(c.cartridgeList->SelectedFileName(), QByteArray("only.gb"));
    QTest::keyRelease(c.cartridgeList, Qt::Key_Down);
    QCOMPARE(m.JoyDirections, 0);

    QTest::keyPress(c.cartridgeList, Qt::Key_Return);
    QCOMPARE(m.JoyButtons, 8);
    QVERIFY(c.cartridgeList->isHidden());
    QVERIFY(w.FrameTimer().Enabled());
    QTest::keyRelease(c.cartridgeList, Qt::Key_Return);
    QCOMPARE(m.JoyButtons, 0);

    // Characters typed into the list reach the window too: l hides the list again.
    QTest::keyClick(&w, Qt::Key_L);
    QVERIFY(!c.cartridgeList->isHidden());
    QTest::keyClick(c.cartridgeList, 'l');
    QVERIFY(c.cartridgeList->isHidden());
    QVERIFY(w.FrameTimer().Enabled());
  }

  // s/S step one instruction and stop the timer; r/R run; l/L toggle the list; B and F only in
  // upper case.
  void CharacterKeys() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());
    t.StartFromList("lcd");
    QVERIFY(w.FrameTimer().Enabled());
    const int32_t ly = m.Ram[0xFF44 - 0x8000];
    const int32_t div = m.Ram[0xFF04 - 0x8000];

    QTest::keyClick(&w, 'S');
    QVERIFY(!w.FrameTimer().Enabled());
    QCOMPARE(m.PC, 0x0102);
    QCOMPARE(m.A, 0x91);
    QTest::keyClick(&w, 's');
    QCOMPARE(m.PC, 0x0104);
    QCOMPARE(m.Ram[0xFF40 - 0x8000], 0x91);
    QCOMPARE(m.Ram[0xFF44 - 0x8000], ly);
    QCOMPARE(m.Ram[0xFF04 - 0x8000], div);

    QTest::keyClick(&w, 'r');
    QVERIFY(w.FrameTimer().Enabled());
    QTest::keyClick(&w, 's');
    QTest::keyClick(&w, 'R');
    QVERIFY(w.FrameTimer().Enabled());

    QTest::keyClick(&w, 'L');
    QVERIFY(!c.cartridgeList->isHidden());
    QVERIFY(!w.FrameTimer().Enabled());
    QTest::keyClick(c.cartridgeList, 'l');
    QVERIFY(c.cartridgeList->isHidden());
    QVERIFY(w.FrameTimer().Enabled());

    QTest::keyClick(&w, 'b');
    QTest::keyClick(&w, 'f');
    QVERIFY(t.Boxes.Asked.empty());
    QVERIFY(c.speedLabel->isHidden());
    QTest::keyClick(&w, 'F');
    QVERIFY(c.speedLabel->isVisible());
    QCOMPARE(c.speedLabel->text(), QString("0.00 fps"));
  }

  // B asks with the current address in decimal; decimal and 0x-hex are taken, anything else
  // (cancel, empty, garbage, out of range) leaves the address.
  void BreakpointEntry() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Machine& m = w.Emulator().State();
    const struct {
      std::optional<QString> Answer;
      QString ShownDefault;
      int32_t After;
    } rows[] = {
        {QString("336"), "0", 336},        {std::nullopt, "336", 336},   {QString(""), "336", 336},
        {QString("12abc"), "336", 336},    {QString("99999999999"), "336", 336},
        {QString("0x102"), "336", 0x102},  {QString("-1"), "258", -1},
    };
    for (const auto& row : rows) {
      t.Boxes.Answers.push_back(row.Answer);
      QTest::keyClick(&w, 'B');
      const AskedText& asked = t.Boxes.Asked.back();
      QCOMPARE(asked.Prompt, QString("Enter Break Address"));
      QCOMPARE(asked.Title, QString("Set Break"));
      QCOMPARE(asked.DefaultText, row.ShownDefault);
      QCOMPARE(m.BreakAddress, row.After);
    }
  }

  // Reaching the breakpoint: one box "Break at: 102" titled Tandra, then the timer is off. Ticks
  // arriving while the box is open start no frame.
  void BreakReport() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "loop.gb", LoopProgram());
    t.Boxes.Answers.push_back(QString("258"));
    QTest::keyClick(&w, 'B');
    t.StartFromList("loop");

    int32_t pcDuringTicks = -1;
    t.Boxes.WhileMessageOpen = [&] {
      w.FrameTimer().Tick();
      w.FrameTimer().Tick();
      QTest::keyClick(&w, 's');
      pcDuringTicks = m.PC;
    };
    w.FrameTimer().Tick();

    QCOMPARE(t.Boxes.Messages.size(), size_t(1));
    QCOMPARE(t.Boxes.MostOpenAtOnce, 1);
    QCOMPARE(t.Boxes.Messages[0].Title, QString("Tandra"));
    QCOMPARE(t.Boxes.Messages[0].Text, QString("Break at: 102"));
    QCOMPARE(pcDuringTicks, 0x0102);
    QCOMPARE(m.PC, 0x0102);
    QVERIFY(!w.FrameTimer().Enabled());

    // Hex letters come in upper case: a cartridge that jumps to 0x0ABC and loops there.
    t.Boxes.WhileMessageOpen = nullptr;
    QByteArray code(0x0AC0 - 0x0100, '\0');
    code[0] = char(0xC3);  // JP 0x0ABC
    code[1] = char(0xBC);
    code[2] = char(0x0A);
    code[0x0ABC - 0x0100] = char(0x18);
    code[0x0ABD - 0x0100] = char(0xFE);
    WriteCartridge(t.Folder(), "far.gb", code);
    t.Boxes.Answers.push_back(QString("0xabc"));
    QTest::keyClick(&w, 'B');
    t.StartFromList("far");
    w.FrameTimer().Tick();
    QCOMPARE(t.Boxes.Messages.back().Text, QString("Break at: ABC"));
  }

  void SpeedCaption_data() {
    QTest::addColumn<std::vector<double>>("ticks");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1000 ms") << SixtyTicks(16, 1000) << "60 fps";
    QTest::newRow("1001 ms") << SixtyTicks(16, 1001) << "59.94 fps";
    QTest::newRow("2000 ms") << SixtyTicks(32, 2000) << "30 fps";
    QTest::newRow("500 ms") << SixtyTicks(8, 500) << "120 fps";
    QTest::newRow("1001.6 ms") << SixtyTicks(16, 1001.6) << "59.9 fps";
    QTest::newRow("1016.05 ms") << SixtyTicks(16, 1016.05) << "59.05 fps";
    QTest::newRow("sub-millisecond frames") << SixtyTicks(0.015625, 1.0) << "60000 fps";
    // 2^-20 ms in all: 6 000 000 * 2^20 hundredths, far beyond 32 bits.
    QTest::newRow("a microsecond in all") << SixtyTicks(0, 1.0 / 1048576) << "62914560000 fps";
  }

  // The 60th tick writes the figure, also into the hidden label; ticks 1 to 59 leave it.
  void SpeedCaption() {
    QFETCH(std::vector<double>, ticks);
    QFETCH(QString, caption);
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    RunTicks(w, std::vector<double>(ticks.begin(), ticks.end() - 1));
    QCOMPARE(c.speedLabel->text(), QString("0.00 fps"));
    RunTicks(w, {ticks.back()});
    QCOMPARE(c.speedLabel->text(), caption);
    QVERIFY(c.speedLabel->isHidden());
  }

  void SpeedFigureFits_data() {
    QTest::addColumn<std::vector<double>>("ticks");
    QTest::newRow("start-up caption") << std::vector<double>{};
    QTest::newRow("60 a second") << SixtyTicks(16, 1000);
    QTest::newRow("this machine's 12240.46") << SixtyTicks(0.0625, 60000.0 / 12240.46);
    QTest::newRow("a microsecond in all") << SixtyTicks(0, 1.0 / 1048576);
    // The clock counts nanoseconds, so one is the shortest sum a run can measure.
    QTest::newRow("a nanosecond in all") << SixtyTicks(0, 1e-6);
  }

  // Whatever the figure, all of it is readable inside the label, which keeps its right edge and
  // its line and never leaves the window.
  void SpeedFigureFits() {
    QFETCH(std::vector<double>, ticks);
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    RunTicks(w, ticks);
    QTest::keyClick(&w, 'F');
    QLabel& label = *c.speedLabel;
    const QString figure = label.text();
    QVERIFY(figure.size() >= 2);

    const QRect place = label.geometry();
    QCOMPARE(place.right(), 141);
    QCOMPARE(place.top(), 358);
    QCOMPARE(place.height(), 24);
    QVERIFY(place.left() >= MainWindow::ShapeLeft);
    QVERIFY2(label.font().pointSizeF() >= 7, qPrintable(figure));
    const QRect inked = QFontMetrics(label.font()).boundingRect(label.contentsRect(), int(label.alignment()), figure);
    QVERIFY2(label.contentsRect().contains(inked), qPrintable(figure));
    if (figure.size() <= 4) QCOMPARE(place.width(), 51);  // short figures as the layout sets them
  }

  // The widest text a figure can have, eleven digits and two decimals and the unit, also fits.
  void WidestSpeedFigureFits() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    emit w.FrameTimer().SpeedCaptionChanged(QStringLiteral("59999999999.99 fps"));
    const QLabel& label = *c.speedLabel;
    const QRect inked =
        QFontMetrics(label.font()).boundingRect(label.contentsRect(), int(label.alignment()), label.text());
    QVERIFY(label.contentsRect().contains(inked));
    QCOMPARE(label.geometry().right(), 141);
    QVERIFY(label.geometry().left() >= MainWindow::ShapeLeft);
  }

  // 60 ticks summing to nothing keep the caption and start a new count.
  void SpeedCaptionOfZero() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    RunTicks(w, SixtyTicks(16, 1000));
    RunTicks(w, std::vector<double>(60, 0.0));
    QCOMPARE(c.speedLabel->text(), QString("60 fps"));
    RunTicks(w, SixtyTicks(32, 2000));
    QCOMPARE(c.speedLabel->text(), QString("30 fps"));
  }
};

TANDRA_WINDOW_TEST(InputTest, "input");
#include "input_test.moc"
