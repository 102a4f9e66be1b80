// Backspace held on the main window runs the game backward, a frame call a tick, each earlier
// screen shown; released, the game goes on from there: along the recording while the player's
// keys are the recorded ones, leaving it at the first frame they differ. Every place is held to
// a plain forward run of the same frames with the same keys.

#include <QLabel>
#include <QTest>
#include <memory>
#include <vector>

#include "core/frame_loop.h"
#include "core/memory_bus.h"
#include "files/cartridge_file.h"
#include "shell/emulator_host.h"
#include "shell_test_support.h"
#include "video/renderer.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// The LCD on; once a frame, at LY 144, reads the buttons and adds them to C001, and counts the
// frames at C000 and in the first row of tile 0, which the whole background shows.
QByteArray FrameCounter() {
  return QByteArray(
      "\x3E\x91\xE0\x40"              // 0100 LD A,0x91; LDH (LCDC),A
      "\xF0\x44\xFE\x90\x20\xFA"      // 0104 LDH A,(LY); CP 0x90; JR NZ,0104
      "\x3E\x10\xE0\x00"              // 010A LD A,0x10; LDH (P1),A
      "\xF0\x00\x47"                  // 010E LDH A,(P1); LD B,A
      "\x21\x00\xC0\x34"              // 0111 LD HL,0xC000; INC (HL)
      "\x7E\xEA\x00\x80"              // 0115 LD A,(HL); LD (0x8000),A
      "\xFA\x01\xC0\x80\xEA\x01\xC0"  // 0119 LD A,(0xC001); ADD A,B; LD (0xC001),A
      "\xF0\x44\xFE\x90\x28\xFA"      // 0120 LDH A,(LY); CP 0x90; JR Z,0120
      "\x18\xDC",                     // 0126 JR 0104
      40);
}

// The buttons the player holds before each frame of the first play: A from frame 30 to 35.
bool AHeldAt(int frame) { return frame >= 30 && frame <= 35; }

// The machine after these frames of a plain run (each frame's buttons given), standing where the
// timeline puts the start of the next frame call: after its first line began, with that call's
// buttons.
std::unique_ptr<Machine> PlainRun(const QString& cartridge, const std::vector<bool>& aHeld, bool nextHeld) {
  auto m = std::make_unique<Machine>();
  if (!files::LoadCartridgeFile(*m, cartridge.toStdString()).Ok()) return nullptr;
  for (const bool a : aHeld) {
    m->JoyButtons = a ? JoyA : 0;
    RunCpu(*m, false);
  }
  m->JoyButtons = nextHeld ? JoyA : 0;
  WriteMem(*m, AddrSTAT, ReadMem(*m, AddrSTAT) & 0xFC);
  return m;
}

std::vector<bool> FirstPlay(int frames) {
  std::vector<bool> held;
  for (int i = 0; i < frames; ++i) held.push_back(AHeldAt(i));
  return held;
}

bool SameWholeMachine(const Machine& a, const Machine& b) {
  return static_cast<const MachineFields&>(a) == static_cast<const MachineFields&>(b) && a.Ram == b.Ram;
}

void SendKey(QWidget* target, QEvent::Type type, Qt::Key key, bool autoRepeat) {
  QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(target, &event);
}

}  // namespace

class RewindTest : public QObject {
  Q_OBJECT

 private slots:
  void RewindsFrameByFrameAndPlaysOnFromThere() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    WriteCartridge(t.Folder(), QStringLiteral("counter.gb"), FrameCounter());
    const QString cartridge = t.Folder().filePath(QStringLiteral("counter.gb"));
    t.StartFromList(QStringLiteral("counter"));
    FramePacer& timer = w.FrameTimer();
    QVERIFY(timer.Enabled());
    timer.SetInterval(1000000);  // running, but only the test ticks
    EmulatorHost& host = w.Emulator();
    const Machine& m = host.State();
    const debug::Timeline& timeline = host.Debugger().Recorded;
    std::vector<uint32_t> shown;
    connect(&host, &EmulatorHost::FrameReady, this,
            [&](const FrameBuffer& frame) { shown.assign(frame.Pixels.begin(), frame.Pixels.end()); });

    constexpr int Frames = 40;
    for (int frame = 0; frame < Frames; ++frame) {
      if (AHeldAt(frame) != AHeldAt(frame - 1)) {
        if (AHeldAt(frame)) QTest::keyPress(&w, Qt::Key_Z);
        else QTest::keyRelease(&w, Qt::Key_Z);
      }
      QVERIFY(timer.Tick());
    }
    QCOMPARE(timeline.Calls().size(), size_t{Frames});
    QCOMPARE(ReadMem(m, 0xC000), Frames);

    // Held for 15 ticks, auto-repeats in between: a frame call back at each, its screen shown.
    QTest::keyPress(&w, Qt::Key_Backspace);
    QVERIFY(host.Rewinding());
    std::vector<uint32_t> previous;
    for (int back = 1; back <= 15; ++back) {
      SendKey(&w, QEvent::KeyRelease, Qt::Key_Backspace, true);
      SendKey(&w, QEvent::KeyPress, Qt::Key_Backspace, true);
      QVERIFY(timer.Tick());
      QCOMPARE(timeline.Position(), (debug::TimelinePoint{uint64_t(Frames - back), 0}));
      const std::unique_ptr<Machine> plain = PlainRun(cartridge, FirstPlay(Frames - back), AHeldAt(Frames - back));
      QVERIFY(plain);
      QVERIFY2(SameWholeMachine(m, *plain), qPrintable(QStringLiteral("%1 frames back").arg(back)));
      FrameBuffer expected;
      DrawScreen(*plain, expected);
      QVERIFY(std::equal(shown.begin(), shown.end(), expected.Pixels.begin(), expected.Pixels.end()));
      if (back > 1) QVERIFY(shown != previous);  // each frame has its own picture
      previous = shown;
    }
    QCOMPARE(timeline.Calls().size(), size_t{Frames});  // going back drops nothing

    // Released at frame 25 with nothing held: frames 25 to 29 follow the recording, and frame 30,
    // recorded with A held, is played with A up: the recording goes from there.
    QTest::keyRelease(&w, Qt::Key_Backspace);
    QVERIFY(!host.Rewinding());
    for (int frame = 25; frame < 30; ++frame) {
      QVERIFY(timer.Tick());
      QCOMPARE(timeline.Position(), (debug::TimelinePoint{uint64_t(frame + 1), 0}));
      QCOMPARE(timeline.Calls().size(), size_t{Frames});
    }
    QVERIFY(timer.Tick());
    QVERIFY(timeline.AtEnd());
    QVERIFY(timeline.DroppedByLastCall() > 0);
    QVERIFY(timeline.Calls().size() < size_t{Frames});
    std::vector<bool> played = FirstPlay(30);
    played.push_back(false);
    std::unique_ptr<Machine> plain = PlainRun(cartridge, played, false);
    // The plain run stands after the next line began; the machine after the frame.
    Machine here = m;
    WriteMem(here, AddrSTAT, ReadMem(here, AddrSTAT) & 0xFC);
    QVERIFY(SameWholeMachine(here, *plain));

    // Held past the oldest point: it stays there and says so where the speed figure stands.
    QTest::keyPress(&w, Qt::Key_Backspace);
    for (int i = 0; i < 40; ++i) QVERIFY(timer.Tick());
    QCOMPARE(timeline.Position(), timeline.Oldest());
    QCOMPARE(t.Ui().speedLabel->text(), QStringLiteral("Oldest point"));
    QVERIFY(t.Ui().speedLabel->isVisible());
    QTest::keyRelease(&w, Qt::Key_Backspace);
    QVERIFY(!host.Rewinding());
  }

  // Rewinding ends with the window's focus and with a modal box, whatever the key does later; it
  // does not start on a paused game, and Backspace presses no joypad input.
  void StopsWithTheFocusAndOnlyStartsOnARunningGame() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    WriteCartridge(t.Folder(), QStringLiteral("counter.gb"), FrameCounter());
    t.StartFromList(QStringLiteral("counter"));
    w.FrameTimer().SetInterval(1000000);
    EmulatorHost& host = w.Emulator();
    for (int i = 0; i < 5; ++i) QVERIFY(w.FrameTimer().Tick());

    QTest::keyPress(&w, Qt::Key_Backspace);
    QVERIFY(host.Rewinding());
    QCOMPARE(host.State().JoyButtons | host.State().JoyDirections, 0);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!host.Rewinding());
    QVERIFY(w.FrameTimer().Tick());
    QVERIFY(host.Debugger().Recorded.AtEnd());
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // A modal box blocks the window: it sees no key coming up meanwhile.
    QTest::keyPress(&w, Qt::Key_Backspace);
    QVERIFY(host.Rewinding());
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(&w, &blocked);
    QVERIFY(!host.Rewinding());
    QTest::keyRelease(&w, Qt::Key_Backspace);

    host.Halt();
    QTest::keyPress(&w, Qt::Key_Backspace);
    QVERIFY(!host.Rewinding());
    QTest::keyRelease(&w, Qt::Key_Backspace);
  }
};

TANDRA_WINDOW_TEST(RewindTest, "rewind");
#include "rewind_test.moc"
