// Gamepads: what their events do to the joypad (made-up events through the mapping), and a
// gamepad standing in for SDL's on the main window, read at each frame tick and merged with the
// keyboard.

#include <QTest>
#include <deque>
#include <functional>

#include "core/machine.h"
#include "shell/emulator_host.h"
#include "shell/gamepads.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// An unlisted name makes at() throw std::out_of_range, so a misspelt button stops the test instead
// of passing quietly. "Guide" stands for the buttons that map to Other.
GamepadButton ButtonNamed(const QString& name) {
  static const std::map<QString, GamepadButton> names{
      {"Up", GamepadButton::Up},         {"Down", GamepadButton::Down},   {"Left", GamepadButton::Left},
      {"Right", GamepadButton::Right},   {"South", GamepadButton::South}, {"East", GamepadButton::East},
      {"Start", GamepadButton::Start},   {"Back", GamepadButton::Back},   {"Guide", GamepadButton::Other}};
  return names.at(name);
}

// One event written as "device:Button+", "device:Button-", "device:LeftX=value",
// "device:LeftY=value", "device:RightX=value", "device:removed", "swap" or "unswap".
void Feed(GamepadMapping& mapping, const QString& event) {
  // These two words carry no device number, so they are dealt with before the text is split at the
  // colon.
  if (event == "swap" || event == "unswap") {
    mapping.SetSwapAB(event == "swap");
    return;
  }
  const int32_t device = event.section(':', 0, 0).toInt();
  const QString what = event.section(':', 1);
  if (what == "removed") {
    mapping.DeviceRemoved(device);
  } else if (what.contains('=')) {
    const QString axis = what.section('=', 0, 0);
    // The script's number must fit in 16 bits, -32768 to 32767; the cast would turn a larger one
    // into a different stick position.
    const auto value = static_cast<int16_t>(what.section('=', 1).toInt());
    // Any axis name but LeftX and LeftY becomes Other, so a misspelt axis raises no error here.
    mapping.AxisMoved(device, axis == "LeftX" ? GamepadAxis::LeftX : axis == "LeftY" ? GamepadAxis::LeftY : GamepadAxis::Other,
                      value);
  } else {
    // The last character is the sign and the rest is the button's name: "0:South+" gives device 0,
    // South, pressed. Any ending other than '+' counts as a release.
    mapping.ButtonChanged(device, ButtonNamed(what.chopped(1)), what.endsWith('+'));
  }
}

// Walks the bits in the order of JoypadInput, not in the order of pressing, so expected texts must
// follow that order: Up then Left still reads "Left Up".
QString HeldNames(HeldInputs held) {
  QStringList names;
  for (int i = 0; i < JoypadInputCount; ++i) {
    if (held & Bit(static_cast<JoypadInput>(i))) names << JoypadInputName(static_cast<JoypadInput>(i));
  }
  return names.join(' ');
}

// Stands in for the gamepads: each poll feeds the next batch of events, if any.
class ScriptedGamepads final : public GamepadSource {
 public:
  explicit ScriptedGamepads(std::deque<QStringList>* batches) : Batches(batches) {}
  void Poll(GamepadMapping& mapping) override {
    // Counted before the empty check, so a poll that finds no batch counts too.
    ++Polls;
    if (Batches->empty()) return;
    for (const QString& event : Batches->front()) Feed(mapping, event);
    Batches->pop_front();
  }
  // Not owned. The test keeps the queue and can add batches after the source itself has been
  // handed to the window; the queue must outlive the last poll.
  std::deque<QStringList>* Batches;
  int Polls = 0;
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot with the _data suffix supplies the rows for
// the one it is named after. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class GamepadTest : public QObject {
  Q_OBJECT

 private slots:
  void Mapping_data() {
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("held");
    QTest::newRow("nothing") << QStringList{} << "";
    QTest::newRow("cross pad") << QStringList{"0:Up+", "0:Left+"} << "Left Up";
    QTest::newRow("cross pad let go") << QStringList{"0:Up+", "0:Left+", "0:Up-"} << "Left";
    QTest::newRow("south is A, east is B") << QStringList{"0:South+", "0:East+"} << "A B";
    QTest::newRow("south alone") << QStringList{"0:South+"} << "A";
    QTest::newRow("swapped: south is B") << QStringList{"swap", "0:South+"} << "B";
    QTest::newRow("swapped: east is A") << QStringList{"swap", "0:East+"} << "A";
    // South was holding A, which the swap drops; Start is not a face button and stays held.
    QTest::newRow("a swap lets go of the face buttons") << QStringList{"0:South+", "0:Start+", "swap"} << "Start";
    QTest::newRow("Start and Back") << QStringList{"0:Start+", "0:Back+"} << "Select Start";
    QTest::newRow("other buttons do nothing") << QStringList{"0:Guide+"} << "";
    // This row and the next pin the press distance from both sides: 16000 presses, 15999 does not.
    QTest::newRow("stick right past the press distance") << QStringList{"0:LeftX=16000"} << "Right";
    QTest::newRow("stick short of it") << QStringList{"0:LeftX=15999"} << "";
    QTest::newRow("stick up and left") << QStringList{"0:LeftX=-20000", "0:LeftY=-32768"} << "Left Up";
    QTest::newRow("stick down") << QStringList{"0:LeftY=32767"} << "Down";
    // Once pressed, a direction holds down to 12000 and lets go at 11999. The gap below 16000
    // keeps a stick resting near one limit from flickering.
    QTest::newRow("held between the distances") << QStringList{"0:LeftX=20000", "0:LeftX=12000"} << "Right";
    QTest::newRow("let go inside the release distance") << QStringList{"0:LeftX=20000", "0:LeftX=11999"} << "";
    QTest::newRow("not pressed between the distances") << QStringList{"0:LeftX=5000", "0:LeftX=14000"} << "";
    // Right ends because -14000 is far below 12000, yet Left does not begin, as it would need
    // -16000.
    QTest::newRow("flung across the centre") << QStringList{"0:LeftX=20000", "0:LeftX=-14000"} << "";
    QTest::newRow("flung all the way") << QStringList{"0:LeftX=20000", "0:LeftX=-20000"} << "Left";
    QTest::newRow("right stick does nothing") << QStringList{"0:RightX=32767"} << "";
    // The stick's hold and the pad's are kept apart, so centring the stick leaves Right held by
    // the button.
    QTest::newRow("stick and pad on one direction") << QStringList{"0:LeftX=20000", "0:Right+", "0:LeftX=0"} << "Right";
    QTest::newRow("two gamepads hold one input") << QStringList{"0:South+", "1:South+", "0:South-"} << "A";
    // Removal drops both the button and the stick direction of device 0, while Start from device 1
    // remains.
    QTest::newRow("an unplugged gamepad lets go") << QStringList{"0:South+", "0:LeftY=-20000", "1:Start+", "0:removed"}
                                                  << "Start";
    QTest::newRow("a release from an unknown gamepad") << QStringList{"7:Start-", "7:removed"} << "";
  }

  void Mapping() {
    QFETCH(QStringList, events);
    QFETCH(QString, held);
    // A fresh mapping for each row, so no held input or swap carries over.
    GamepadMapping mapping;
    for (const QString& event : events) Feed(mapping, event);
    QCOMPARE(HeldNames(mapping.Held()), held);
  }

  void Sources_data() {
    QTest::addColumn<QStringList>("steps");  // "window+", "window-", "pad+", "pad-" on the input A
    QTest::addColumn<QString>("changes");    // what the machine is told at each step: P, R or -
    QTest::newRow("window alone") << QStringList{"window+", "window-"} << "PR";
    QTest::newRow("pad alone") << QStringList{"pad+", "pad-"} << "PR";
    // The second press is still told as P although A is already down. The first release gives '-'
    // because the other source holds A, and only the last one gives R.
    QTest::newRow("key let go, pad still holds") << QStringList{"pad+", "window+", "window-", "pad-"} << "PP-R";
    QTest::newRow("pad let go, key still holds") << QStringList{"window+", "pad+", "pad-", "window-"} << "PP-R";
    QTest::newRow("a key's repeats") << QStringList{"window+", "window+", "window-"} << "PPR";
    // A release is passed on even when nothing was held; only a hold by the other source
    // suppresses it.
    QTest::newRow("release of nothing held") << QStringList{"window-"} << "R";
  }

  void Sources() {
    QFETCH(QStringList, steps);
    QFETCH(QString, changes);
    InputSources sources;
    QString told;
    for (const QString& step : steps) {
      const auto source = step.startsWith("pad") ? InputSources::Source::Gamepad : InputSources::Source::Window;
      const InputSources::Change change = step.endsWith('+') ? sources.Press(source, JoypadInput::A)
                                                             : sources.Release(source, JoypadInput::A);
      // One character per step, so the text lines up with the steps.
      told += change == InputSources::Change::Press ? 'P' : change == InputSources::Change::Release ? 'R' : '-';
    }
    QCOMPARE(told, changes);
  }

  // The gamepad is read at the frame tick, before the frame: an event waits for the next tick,
  // and a key let go leaves the input the gamepad holds.
  void OnTheWindow() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    WriteCartridge(t.Folder(), "loop.gb", LoopProgram());
    t.StartFromList("loop");
    w.Emulator().Halt();
    std::deque<QStringList> batches;
    auto source = std::make_unique<ScriptedGamepads>(&batches);
    // Taken before the move, which leaves source empty; the poll count is read through it later.
    ScriptedGamepads* pads = source.get();
    w.UseGamepads(std::move(source));
    const Machine& m = w.Emulator().State();

    batches.push_back({"0:South+", "0:Right+"});
    // The batch is queued but no tick has come, so nothing has been polled or pressed.
    QCOMPARE(m.JoyButtons, 0);
    QCOMPARE(pads->Polls, 0);
    w.FrameTimer().Tick();
    QCOMPARE(pads->Polls, 1);
    QCOMPARE(m.JoyButtons, 1);
    QCOMPARE(m.JoyDirections, 1);
    QVERIFY(c.buttonAPressed->isVisible());

    // The key and then the mouse press and release A while the gamepad holds it; neither release
    // may end it.
    QTest::keyPress(&w, Qt::Key_Z);
    QTest::keyRelease(&w, Qt::Key_Z);
    QCOMPARE(m.JoyButtons, 1);
    QVERIFY(c.buttonAPressed->isVisible());
    QTest::mousePress(c.buttonA, Qt::LeftButton);
    QTest::mouseRelease(c.buttonA, Qt::LeftButton);
    QCOMPARE(m.JoyButtons, 1);

    // Down is now held by the key, and the next batch adds the gamepad's hold while dropping A and
    // Right. The direction bits go from 1 to 8, and letting go of the key leaves 8.
    QTest::keyPress(&w, Qt::Key_Down);
    batches.push_back({"0:South-", "0:Right-", "0:Down+"});
    w.FrameTimer().Tick();
    QCOMPARE(m.JoyButtons, 0);
    QVERIFY(!c.buttonAPressed->isVisible());
    QCOMPARE(m.JoyDirections, 8);
    QTest::keyRelease(&w, Qt::Key_Down);
    QCOMPARE(m.JoyDirections, 8);
    // No "Down-" is sent: unplugging alone must release the direction and hide its pressed
    // picture.
    batches.push_back({"0:removed"});
    w.FrameTimer().Tick();
    QCOMPARE(m.JoyDirections, 0);
    QVERIFY(!c.padDownPressed->isVisible());
  }

  // SDL's gamepads start and read nothing on a machine with none, and with no joystick device.
  void NoGamepad() {
    SdlGamepads pads;
    GamepadMapping mapping;
    pads.Poll(mapping);
    // The explicit HeldInputs gives both sides the same type for QCOMPARE.
    QCOMPARE(mapping.Held(), HeldInputs(0));
  }
};

TANDRA_WINDOW_TEST(GamepadTest, "gamepad");
#include "gamepad_test.moc"
