// The debugger window over the main window: Shift+D, its keys and buttons, the listing's margin,
// the watch, the history moves and the memory and video memory views.

#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>

#include "core/machine.h"
#include "shell/debugger_window.h"
#include "shell/disassembly_view.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/memory_grid.h"
#include "shell/memory_view.h"
#include "shell/overlay_image.h"
#include "shell/register_view.h"
#include "shell/screen_view.h"
#include "shell/video_memory_view.h"
#include "shell/window_placement.h"
#include "debugger_fixture.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// Frames recorded for a search back that takes many ticks: a build with AddressSanitizer runs a
// search many times slower, so that a tenth of them is enough there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SearchedFrames = 2000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int SearchedFrames = 2000;
#else
constexpr int SearchedFrames = 20000;
#endif
#else
constexpr int SearchedFrames = 20000;
#endif

QColor Highlight(DisassemblyView* listing, int row) {
  const QImage shot = listing->grab().toImage();
  const QRect text = listing->TextOf(row);
  return shot.pixelColor(text.right() - 2, text.center().y());
}

// Runs to 010B, among the NOPs that the counting loop never reaches, so that the run goes on at
// the ticks; a few of them run.
void StartRunToUnreachedLine(Running& t, DebuggerWindow* debugger) {
  DisassemblyView* listing = debugger->Listing();
  listing->GoTo(0x10B);
  QTest::mouseClick(listing, Qt::LeftButton, {}, listing->TextOf(RowShownWhole(*listing, 0x10B)).center());
  QCOMPARE(listing->Selected(), 0x10B);
  t.Key(Qt::Key_F4);
  for (int i = 0; i < 3; ++i) t.Window->FrameTimer().Tick();
}

}  // namespace

class DebuggerWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ShiftDOpensAndClosesLowerDDoesNothing() {
    Running t;
    QTest::keyClick(t.Window.get(), 'd');
    QVERIFY(!t.Window->Debugger() || !t.Window->Debugger()->isVisible());
    QVERIFY(!t.Host().DebuggerOpen());

    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger && debugger->isVisible());
    QVERIFY(t.Host().DebuggerOpen());
    QVERIFY(t.Host().Debugger().Recording);
    QVERIFY(!debugger->isModal());
    // Wholly on the main window's screen, and beside the main window, not over it, where the
    // screen has room for that.
    const QRect screen = t.Window->screen()->availableGeometry();
    const QRect mainFrame = t.Window->frameGeometry();
    QVERIFY2(screen.contains(debugger->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 main %5,%6 screen %7x%8")
                            .arg(debugger->frameGeometry().x()).arg(debugger->frameGeometry().y())
                            .arg(debugger->frameGeometry().width()).arg(debugger->frameGeometry().height())
                            .arg(mainFrame.x()).arg(mainFrame.y()).arg(screen.width()).arg(screen.height())
                            + QStringLiteral(" minimum %1").arg(debugger->minimumSizeHint().width())));
    const int room = std::max(screen.right() - mainFrame.right(), mainFrame.left() - screen.left()) - 12;
    if (room >= debugger->frameGeometry().width()) {
      QVERIFY(!debugger->frameGeometry().intersects(mainFrame));
    }

    // A place the user chose, still wholly on the screen, is kept.
    debugger->move(debugger->pos() - QPoint(40, 30));
    const QPoint moved = debugger->pos();
    QTest::keyClick(t.Window.get(), 'D');
    QVERIFY(!debugger->isVisible());
    QVERIFY(t.Host().Debugger().Recording);  // the timeline records with the window closed too
    QTest::keyClick(t.Window.get(), 'D');
    QVERIFY(debugger->isVisible());
    QCOMPARE(debugger->pos(), moved);
  }

  void StepShowsRegistersAndMarksThePcLine() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    t.Key(Qt::Key_F11);
    QCOMPARE(t.State().PC, 0x102);
    QCOMPARE(t.State().A, 5);
    QVERIFY2(debugger->Registers()->Text().contains(QStringLiteral("A 05")), qPrintable(debugger->Registers()->Text()));
    QVERIFY(debugger->Registers()->Text().contains(QStringLiteral("PC 0102")));
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Stopped at 0102 (Loop)"));
    const int pcRow = debugger->Listing()->RowOf(0x102);
    const int otherRow = debugger->Listing()->RowOf(0x103);
    QVERIFY(pcRow >= 0 && otherRow >= 0);
    QVERIFY(Highlight(debugger->Listing(), pcRow) != Highlight(debugger->Listing(), otherRow));
    // The label has a line of its own before its instruction.
    QCOMPARE(debugger->Listing()->Rows()[size_t(pcRow - 1)].Text, QStringLiteral("Loop:"));

    // The main window's S steps through the debugger too while it is open.
    QTest::keyClick(t.Window.get(), 'S');
    QCOMPARE(t.State().PC, 0x103);
    QVERIFY(debugger->Registers()->Text().contains(QStringLiteral("A 06")));
  }

  void StepOverAndOut_data() {
    QTest::addColumn<int>("stepsFirst");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("pc");
    QTest::addColumn<int>("b");
    // From the CALL, step over runs Bump and stops after the CALL; step into enters it.
    QTest::newRow("over a call") << 3 << int(Qt::Key_F10) << int(Qt::NoModifier) << 0x109 << 1;
    QTest::newRow("into a call") << 3 << int(Qt::Key_F11) << int(Qt::NoModifier) << 0x110 << 0;
    QTest::newRow("over a plain one") << 1 << int(Qt::Key_F10) << int(Qt::NoModifier) << 0x103 << 0;
    QTest::newRow("out of Bump") << 4 << int(Qt::Key_F11) << int(Qt::ShiftModifier) << 0x109 << 1;
  }
  void StepOverAndOut() {
    QFETCH(int, stepsFirst);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, pc);
    QFETCH(int, b);
    Running t;
    QVERIFY(t.OpenDebugger());
    for (int i = 0; i < stepsFirst; ++i) t.Key(Qt::Key_F11);
    t.Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(t.State().PC, pc);
    QCOMPARE(t.State().B, b);
    QVERIFY(t.Boxes.Messages.empty());
  }

  void StepBackRestoresTheMachineExactly() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    for (int i = 0; i < 4; ++i) t.Key(Qt::Key_F11);
    const Machine before = t.State();
    t.Key(Qt::Key_F11);
    t.Key(Qt::Key_F11);
    QVERIFY(!SameMachine(t.State(), before));
    t.Key(Qt::Key_F7, Qt::ShiftModifier);
    t.Key(Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(SameMachine(t.State(), before));
    QCOMPARE(before.PC, 0x110);
    QVERIFY(debugger->Registers()->Text().contains(QStringLiteral("PC 0110")));
  }

  void FrameBackAndForward() {
    Running t;
    QVERIFY(t.OpenDebugger());
    std::vector<Machine> starts;
    for (int i = 0; i < 3; ++i) {
      starts.push_back(t.State());
      t.Window->FrameTimer().Tick();
    }
    const Machine newest = t.State();
    t.Key(Qt::Key_PageUp);
    QVERIFY(SameMachine(t.State(), starts[2]));
    t.Key(Qt::Key_PageUp);
    QVERIFY(SameMachine(t.State(), starts[1]));
    t.Key(Qt::Key_PageDown);
    QVERIFY(SameMachine(t.State(), starts[2]));
    t.Key(Qt::Key_PageDown);
    QVERIFY(SameMachine(t.State(), newest));
    QVERIFY(!t.Window->FrameTimer().Enabled());
  }

  void MarginClickSetsABreakpointTheRunStopsAt() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    DisassemblyView* listing = debugger->Listing();
    // The listing shows a few lines before PC; four lines down it starts at PC.
    listing->ScrollLines(4);
    QCOMPARE(listing->Top(), 0x100);
    const int row = RowShownWhole(*listing, 0x110);
    QVERIFY(row >= 0);
    QTest::mouseClick(listing, Qt::LeftButton, {}, listing->MarginOf(row).center());
    QCOMPARE(debug::BreakpointAddresses(t.Host().Debugger().Stops), std::vector<int32_t>{0x110});
    // The dot is drawn in the margin.
    const QImage shot = listing->grab().toImage();
    QCOMPARE(shot.pixelColor(listing->MarginOf(row).center()), QColor(200, 30, 30));

    t.Key(Qt::Key_F5);
    QVERIFY(t.Window->FrameTimer().Enabled());
    t.Window->FrameTimer().Tick();
    QCOMPARE(t.State().PC, 0x110);
    QVERIFY(!t.Window->FrameTimer().Enabled());
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Breakpoint at 0110 (Bump)"));
    QVERIFY(t.Boxes.Messages.empty());

    // A second click clears it.
    QTest::mouseClick(listing, Qt::LeftButton, {}, listing->MarginOf(RowShownWhole(*listing, 0x110)).center());
    QVERIFY(debug::BreakpointAddresses(t.Host().Debugger().Stops).empty());
  }

  void RunToTheSelectedLine() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    DisassemblyView* listing = debugger->Listing();
    QTest::mouseClick(listing, Qt::LeftButton, {}, listing->TextOf(RowShownWhole(*listing, 0x109)).center());
    QCOMPARE(listing->Selected(), 0x109);
    t.Key(Qt::Key_F4);
    QCOMPARE(t.State().PC, 0x109);
    QCOMPARE(t.State().B, 1);
    QVERIFY(debug::BreakpointAddresses(t.Host().Debugger().Stops).empty());
  }

  // The machine's own breakpoint (the Shift+B box, which takes labels) is reported in the
  // window while it is open, and in the break report box once it is closed.
  void ShiftBTakesALabelAndItsStopIsReportedWhereTheUserLooks() {
    Running t;
    t.Boxes.Answers.push_back(QStringLiteral("Bump"));
    QTest::keyClick(t.Window.get(), 'B');
    QCOMPARE(t.Host().BreakAddress(), 0x110);
    QCOMPARE(t.Boxes.Asked.size(), size_t(1));
    QCOMPARE(t.Boxes.Asked[0].Prompt, QStringLiteral("Enter Break Address"));
    QCOMPARE(t.Boxes.Asked[0].Title, QStringLiteral("Set Break"));

    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    t.Window->FrameTimer().Tick();
    QCOMPARE(t.State().PC, 0x110);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Break at: 110 (Bump)"));
    QVERIFY(t.Boxes.Messages.empty());

    QTest::keyClick(t.Window.get(), 'D');
    t.Window->FrameTimer().Tick();
    QCOMPARE(t.Boxes.Messages.size(), size_t(1));
    QCOMPARE(t.Boxes.Messages[0].Text, QStringLiteral("Break at: 110"));
  }

  void WatchStopsTheRunWhenTheByteChanges() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    QTest::keyClicks(debugger->WatchEntry(), QStringLiteral("counter"));
    QTest::keyClick(debugger->WatchEntry(), Qt::Key_Return);
    QCOMPARE(debug::BoxWatch(t.Host().Debugger().Stops), std::optional<int32_t>(0xC000));
    t.Key(Qt::Key_F5);
    t.Window->FrameTimer().Tick();
    // The store at 0103 is the first change: 00 to 06, seen before the CALL.
    QCOMPARE(t.State().PC, 0x106);
    QVERIFY(!t.Window->FrameTimer().Enabled());
    QCOMPARE(debugger->Status()->text(),
             QStringLiteral("Watched byte C000 (counter) changed from 00 to 06; PC at 0106"));
    QVERIFY(t.Boxes.Messages.empty());
  }

  // The memory view's address box and its grid.
  static std::pair<QLineEdit*, MemoryGrid*> MemoryBox(DebuggerWindow& debugger) {
    return {debugger.Memory()->findChild<QLineEdit*>(QStringLiteral("memoryAddress")),
            debugger.Memory()->findChild<MemoryGrid*>(QStringLiteral("memoryDump"))};
  }

  void MemoryViewFollowsTheTypedAddress_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("label") << "counter";
    QTest::newRow("hex with h") << "0C000h";
    QTest::newRow("hex with 0x") << "0xC000";
    QTest::newRow("decimal after #") << "#49152";
  }
  void MemoryViewFollowsTheTypedAddress() {
    QFETCH(QString, typed);
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    auto [entry, dump] = MemoryBox(*debugger);
    QVERIFY(entry && dump);
    entry->clear();
    QTest::keyClicks(entry, QStringLiteral("0x9000"));
    t.Key(Qt::Key_F11);
    QCOMPARE(debugger->Memory()->Start(), 0x9000);
    entry->clear();
    QTest::keyClicks(entry, typed);
    // The window's keys work with the focus in the box too.
    for (int i = 0; i < 2; ++i) QTest::keyClick(entry, Qt::Key_F11);
    QCOMPARE(debugger->Memory()->Start(), 0xC000);
    QVERIFY2(dump->Text().startsWith(QStringLiteral("C000  06 00")), qPrintable(dump->Text()));
    // Round the loop once more: the view shows the new count without being asked.
    for (int i = 0; i < 6; ++i) t.Key(Qt::Key_F11);
    QVERIFY2(dump->Text().startsWith(QStringLiteral("C000  07 00")), qPrintable(dump->Text()));
  }

  // Enter in the address box shows the address at once with the machine paused; a text that is
  // no address keeps the dump where it was and says so on the status line.
  void MemoryBoxEnterWhilePaused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("status");
    QTest::newRow("label") << "Loop" << 0x102 << "";
    QTest::newRow("high RAM") << "$FF80" << 0xFF80 << "";
    QTest::newRow("not an address") << "Nowhere" << 0xC000 << "Not an address or label: Nowhere";
  }
  void MemoryBoxEnterWhilePaused() {
    QFETCH(QString, typed);
    QFETCH(int, start);
    QFETCH(QString, status);
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    auto [entry, dump] = MemoryBox(*debugger);
    QVERIFY(entry && dump);
    entry->clear();
    QTest::keyClicks(entry, typed);
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(debugger->Memory()->Start(), start);
    const QString firstLine = QStringLiteral("%1  ").arg(start, 4, 16, QLatin1Char('0')).toUpper();
    QVERIFY2(dump->Text().startsWith(firstLine), qPrintable(dump->Text()));
    if (!status.isEmpty()) QCOMPARE(debugger->Status()->text(), status);
    QCOMPARE(t.State().PC, 0x100);
  }

  // Reverse Continue goes back to the latest earlier point where a breakpoint set in the margin
  // is reached, as a run forward would have stopped there, and again to the one before.
  void ReverseContinueStopsWhereABreakpointWasReached() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    for (int i = 0; i < 3; ++i) t.Window->FrameTimer().Tick();
    const int bumps = t.State().B;
    QVERIFY(bumps > 2);
    DisassemblyView* listing = debugger->Listing();
    QTest::mouseClick(listing, Qt::LeftButton, {}, listing->MarginOf(RowShownWhole(*listing, 0x110)).center());
    QCOMPARE(debug::BreakpointAddresses(t.Host().Debugger().Stops), std::vector<int32_t>{0x110});
    for (int back = 1; back <= 2; ++back) {
      t.Key(Qt::Key_F5, Qt::ShiftModifier);
      QCOMPARE(t.State().PC, 0x110);
      QCOMPARE(int(t.State().B), (bumps - back) & 0xFF);  // before the INC B of the call
      QCOMPARE(debugger->Status()->text(), QStringLiteral("Breakpoint at 0110 (Bump)"));
    }
    QVERIFY(t.Boxes.Messages.empty());
  }

  // Every move says where it left the machine, the later load of a cartridge with readable labels
  // replacing the message of one whose label file could not be read.
  void EveryMoveSaysWhereItLeftTheMachine() {
    Running t;
    WriteCartridge(t.Folder(), QStringLiteral("bad.gb"), CountingProgram());
    QVERIFY(t.Folder().mkdir(QStringLiteral("bad.sym")));
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    struct Case {
      const char* what;
      std::function<void()> act;
      QString status;
    } cases[] = {
        {"a tick", [&] { t.Window->FrameTimer().Tick(); }, QString()},
        {"Step Into", [&] { t.Key(Qt::Key_F11); }, QString()},
        {"Step Back", [&] { t.Key(Qt::Key_F7, Qt::ShiftModifier); }, "Stepped back to %1"},
        {"Step Forward", [&] { t.Key(Qt::Key_F7); }, "Stepped forward to %1"},
        {"Frame Back", [&] { t.Key(Qt::Key_PageUp); }, "Frame back to %1"},
        {"Frame Forward", [&] { t.Key(Qt::Key_PageDown); }, "Frame forward to %1"},
        {"Reverse Continue", [&] { t.Key(Qt::Key_F5, Qt::ShiftModifier); },
         "No earlier hit in the recording; still at %1"},
        {"Pause", [&] { t.Key(Qt::Key_F6); }, "Paused at %1"},
        {"Reset", [&] { t.Ui().resetAction->trigger(); }, "Reset, at %1"},
        {"a load whose labels fail", [&] { t.StartFromList(QStringLiteral("bad")); },
         "the symbol file 'bad.sym' is a folder"},
        {"a load", [&] { t.StartFromList(QStringLiteral("count")); }, "Loaded, at %1"},
    };
    for (const Case& k : cases) {
      debugger->Status()->setText(QStringLiteral("stale"));
      k.act();
      t.Window->Emulator().Halt();
      // A load's labels are read beside the game; their trouble reaches the status line after.
      QTRY_VERIFY(!t.Window->Emulator().ReadingLabels());
      if (k.status.isEmpty()) continue;
      const QString pc = QStringLiteral("%1").arg(t.State().PC, 4, 16, QLatin1Char('0')).toUpper();
      const QString expected = k.status.contains(QStringLiteral("%1")) ? k.status.arg(pc) : k.status;
      QVERIFY2(debugger->Status()->text().startsWith(expected),
               qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(k.what), debugger->Status()->text())));
    }
  }

  // Going forward from the past follows the recording while nothing differs; a reset differs, and
  // the status line says how much of the recording went.
  void GoingForwardFromThePastKeepsTheFuture_data() {
    QTest::addColumn<bool>("reset");
    QTest::newRow("same inputs") << false;
    QTest::newRow("after a reset") << true;
  }
  void GoingForwardFromThePastKeepsTheFuture() {
    QFETCH(bool, reset);
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    for (int i = 0; i < 12; ++i) t.Window->FrameTimer().Tick();
    const Machine newest = t.State();
    for (int i = 0; i < 10; ++i) t.Key(Qt::Key_PageUp);
    if (reset) {
      // A reset in the past leaves the recording and says so.
      t.Ui().resetAction->trigger();
      QVERIFY2(debugger->Status()->text().contains(QStringLiteral("left the recording: ")),
               qPrintable(debugger->Status()->text()));
    }
    t.Key(Qt::Key_F11);
    // A step from the recorded state says only where it stopped.
    QVERIFY(!debugger->Status()->text().contains(QStringLiteral("left the recording"), Qt::CaseInsensitive));
    int forward = 0;
    while (forward < 20 && !t.Host().Debugger().Recorded.AtEnd()) {
      t.Key(Qt::Key_PageDown);
      ++forward;
    }
    QCOMPARE(forward, reset ? 0 : 10);
    QCOMPARE(SameMachine(t.State(), newest), !reset);
  }

  // A state loaded with the debugger open is shown in the views and becomes the timeline's newest
  // point: the recorded future after the point the machine stood at goes (the status line says
  // how much), a step back gives the state the machine stood in when the state was loaded, and a
  // step forward comes back to the loaded state; from there on the game goes on live.
  void LoadedStateIsTheNewestPointOfTheHistory_data() {
    QTest::addColumn<int>("stepsBack");  // where the machine stands when the state is loaded
    QTest::newRow("loaded at the newest point") << 0;
    QTest::newRow("loaded in the past") << 3;
  }
  void LoadedStateIsTheNewestPointOfTheHistory() {
    QFETCH(int, stepsBack);
    Running t;
    t.Window->SetStatesFolder(t.Folder().filePath(QStringLiteral("states")));
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    std::vector<Machine> steps{t.State()};
    for (int i = 0; i < 10; ++i) {
      if (i == 4) QTest::keyClick(t.Window.get(), Qt::Key_F2, Qt::ShiftModifier);
      t.Key(Qt::Key_F11);
      steps.push_back(t.State());
    }
    for (int i = 0; i < stepsBack; ++i) t.Key(Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(SameMachine(t.State(), steps[10 - stepsBack]));

    QSignalSpy changed(&t.Host(), &EmulatorHost::StateChanged);
    QTest::keyClick(t.Window.get(), Qt::Key_F2);
    QVERIFY(SameMachine(t.State(), steps[4]));
    QVERIFY(!changed.isEmpty());
    const QString pc = QStringLiteral("%1").arg(steps[4].PC, 4, 16, QLatin1Char('0')).toUpper();
    QVERIFY(debugger->Registers()->Text().contains(QStringLiteral("PC ") + pc));
    const QString status = debugger->Status()->text();
    QVERIFY2(status.startsWith(QStringLiteral("Loaded the state, at ") + pc), qPrintable(status));
    QCOMPARE(status.endsWith(QStringLiteral("left the recording: %1 recorded instructions after this point dropped").arg(stepsBack)),
             stepsBack > 0);

    t.Key(Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(SameMachine(t.State(), steps[10 - stepsBack]));
    t.Key(Qt::Key_F7);
    QVERIFY(SameMachine(t.State(), steps[4]));
    QVERIFY(t.Host().Debugger().Recorded.AtEnd());
    t.Key(Qt::Key_F7);
    QVERIFY(SameMachine(t.State(), steps[5]));
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Stopped at ")),
             qPrintable(debugger->Status()->text()));
  }

  // Frame Back ten times, then one Step Into: whatever comes after it, Step Forward, Frame
  // Forward or Run, goes on along the recording, and Frame Forward still reaches the newest point.
  void AStepFromThePastKeepsTheFuture_data() {
    QTest::addColumn<int>("after");  // 0 nothing, 1 Step Forward, 2 a frame of Run
    QTest::newRow("frame forward") << 0;
    QTest::newRow("step forward") << 1;
    QTest::newRow("run") << 2;
  }
  void AStepFromThePastKeepsTheFuture() {
    QFETCH(int, after);
    Running t;
    // A game that waits for LY 144 and counts frames in B: where the lines end matters to it.
    WriteCartridge(t.Folder(), QStringLiteral("poll.gb"),
                   QByteArray("\xF0\x44\xFE\x90\x20\xFA\x04\xF0\x44\xFE\x90\x28\xFA\x18\xF1", 15));
    t.StartFromList(QStringLiteral("poll"));
    t.Window->Emulator().Halt();
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    for (int i = 0; i < 12; ++i) t.Window->FrameTimer().Tick();
    QCOMPARE(t.State().B, 12);
    const Machine newest = t.State();
    for (int i = 0; i < 10; ++i) t.Key(Qt::Key_PageUp);
    t.Key(Qt::Key_F11);
    if (after == 1) t.Key(Qt::Key_F7);
    if (after == 2) t.Window->FrameTimer().Tick();
    QVERIFY2(!debugger->Status()->text().contains(QStringLiteral("left the recording"), Qt::CaseInsensitive),
             qPrintable(debugger->Status()->text()));
    int forward = 0;
    while (forward < 20 && !t.Host().Debugger().Recorded.AtEnd()) {
      t.Key(Qt::Key_PageDown);
      ++forward;
    }
    QCOMPARE(forward, after == 2 ? 9 : 10);
    QVERIFY(SameMachine(t.State(), newest));
  }

  // With the power off, the debugger's commands that run or move the machine are off: the keys
  // change nothing and the screen stays blank.
  void PowerOffDisablesTheCommandsThatRunTheMachine() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    t.Window->FrameTimer().Tick();
    t.Key(Qt::Key_F11);
    QTest::mouseClick(t.Ui().powerSwitch, Qt::LeftButton);
    QVERIFY(t.Ui().powerLed->isHidden());
    const Machine before = t.State();
    const QImage blank = t.Ui().screenView->Picture();
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_F5, {}}, {Qt::Key_F11, {}}, {Qt::Key_F10, {}}, {Qt::Key_F11, Qt::ShiftModifier},
                {Qt::Key_F4, {}}, {Qt::Key_F7, Qt::ShiftModifier}, {Qt::Key_F7, {}}, {Qt::Key_PageUp, {}},
                {Qt::Key_PageDown, {}}, {Qt::Key_F5, Qt::ShiftModifier}};
    for (const auto& k : keys) {
      t.Key(k.key, k.modifiers);
      QVERIFY(!t.Window->FrameTimer().Enabled());
      QVERIFY(SameMachine(t.State(), before));
      QCOMPARE(t.Ui().screenView->Picture(), blank);
    }
    for (const char* name : {"runAction", "stepIntoAction", "stepOverAction", "stepOutAction", "runToAction",
                             "stepBackAction", "stepForwardAction", "frameBackAction", "frameForwardAction",
                             "reverseContinueAction"}) {
      auto* action = debugger->findChild<QAction*>(QLatin1String(name));
      QVERIFY2(action && !action->isEnabled(), name);
    }
    QVERIFY(debugger->findChild<QAction*>(QStringLiteral("pauseAction"))->isEnabled());
  }

  // Step Out from the main loop returns at once and goes on at the timer's ticks, saying that it
  // runs; Pause stops it where it is.
  void StepOutThatDoesNotReturnRunsOnTheTicksUntilPaused() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    t.Key(Qt::Key_F11);
    QCOMPARE(t.State().PC, 0x102);
    t.Key(Qt::Key_F11, Qt::ShiftModifier);  // returns, the step out still going on the timer
    QVERIFY(t.Window->FrameTimer().Enabled());
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Running")), qPrintable(debugger->Status()->text()));
    for (int i = 0; i < 5; ++i) t.Window->FrameTimer().Tick();
    QVERIFY(t.Window->FrameTimer().Enabled());
    QVERIFY(t.Host().Debugger().Pending.has_value());
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Running, ")), qPrintable(debugger->Status()->text()));
    t.Key(Qt::Key_F6);
    QVERIFY(!t.Window->FrameTimer().Enabled());
    QVERIFY(!t.Host().Debugger().Pending.has_value());
    const QString pc = QStringLiteral("%1").arg(t.State().PC, 4, 16, QLatin1Char('0')).toUpper();
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Paused at ") + pc), qPrintable(debugger->Status()->text()));
  }

  // A run to a line or a step out still going ends with the cartridge: loaded straight from the
  // list, or after the power was switched off (which ends it already, and says so), the new game
  // runs on its own, with no count going on and no stop at the old goal's address.
  void APendingRunEndsWithTheCartridge_data() {
    QTest::addColumn<bool>("stepOut");
    QTest::addColumn<bool>("powerOffFirst");
    QTest::newRow("run to, loaded") << false << false;
    QTest::newRow("run to, power off, loaded") << false << true;
    QTest::newRow("step out, loaded") << true << false;
    QTest::newRow("step out, power off, loaded") << true << true;
  }
  void APendingRunEndsWithTheCartridge() {
    QFETCH(bool, stepOut);
    QFETCH(bool, powerOffFirst);
    Running t;
    // The other game reaches 010B at once and stays there: a run to 010B carried over stops it.
    QByteArray other(11, '\0');
    other.append("\x18\xFE", 2);  // 010B: JR -2
    WriteCartridge(t.Folder(), QStringLiteral("other.gb"), other);
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    t.Key(Qt::Key_F11);
    if (stepOut) {
      t.Key(Qt::Key_F11, Qt::ShiftModifier);  // the main loop never returns
      for (int i = 0; i < 3; ++i) t.Window->FrameTimer().Tick();
    } else {
      StartRunToUnreachedLine(t, debugger);
    }
    QVERIFY(t.Host().Debugger().Pending.has_value());
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Running, ")), qPrintable(debugger->Status()->text()));

    if (powerOffFirst) {
      const QString pc = QStringLiteral("%1").arg(t.State().PC, 4, 16, QLatin1Char('0')).toUpper();
      QTest::mouseClick(t.Ui().powerSwitch, Qt::LeftButton);
      QVERIFY(!t.Host().Debugger().Pending.has_value());
      QVERIFY(!t.Window->FrameTimer().Enabled());
      const QString ended = stepOut ? QStringLiteral("Stopped the step out at ") + pc
                                    : QStringLiteral("Stopped running to 010B at ") + pc;
      QVERIFY2(debugger->Status()->text().startsWith(
                   QStringLiteral("Power off: the commands that run the machine wait for the power\n") + ended),
               qPrintable(debugger->Status()->text()));
    }
    t.StartFromList(QStringLiteral("other"));
    QTRY_VERIFY(!t.Host().ReadingLabels());
    QVERIFY(!t.Host().Debugger().Pending.has_value());
    QVERIFY(t.Window->FrameTimer().Enabled());
    for (int i = 0; i < 3; ++i) t.Window->FrameTimer().Tick();
    QVERIFY(t.Window->FrameTimer().Enabled());  // no stop at 010B
    QCOMPARE(t.State().PC, 0x10B);
    QVERIFY(!debugger->Status()->text().startsWith(QStringLiteral("Running, ")));
    QVERIFY(!debugger->Status()->text().startsWith(QStringLiteral("Stopped")));
    QVERIFY(t.Boxes.Messages.empty());
  }

  // A reset ends a run to still going and leaves the timer running: the game runs on from the
  // reset and does not stop where the run was going.
  void APendingRunEndsWithAReset() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    t.Key(Qt::Key_F11);
    StartRunToUnreachedLine(t, debugger);
    QVERIFY(t.Host().Debugger().Pending.has_value());
    t.Ui().resetAction->trigger();
    QVERIFY(!t.Host().Debugger().Pending.has_value());
    QVERIFY(t.Window->FrameTimer().Enabled());
    for (int i = 0; i < 3; ++i) t.Window->FrameTimer().Tick();
    QVERIFY(t.Window->FrameTimer().Enabled());
    QVERIFY2(!debugger->Status()->text().startsWith(QStringLiteral("Running, ")), qPrintable(debugger->Status()->text()));
  }

  // Once the game runs on after a load, a reset, a pause or a stop, the status line says it runs
  // instead of naming the place it left; news that came meanwhile (the labels' trouble) stays.
  void TheStatusLineSaysTheGameRunsOn() {
    Running t;
    WriteCartridge(t.Folder(), QStringLiteral("bad.gb"), CountingProgram());
    QVERIFY(t.Folder().mkdir(QStringLiteral("bad.sym")));
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    const QString running = QStringLiteral("Running");
    const struct {
      const char* what;
      std::function<void()> act;
      const char* before;
    } cases[] = {
        {"a load", [&] { t.StartFromList(QStringLiteral("count")); }, "Loaded, at 0100"},
        {"a reset", [&] { t.Ui().resetAction->trigger(); }, "Reset, at 0100"},
        {"a pause", [&] { t.Key(Qt::Key_F6); }, "Paused at "},
        {"a step", [&] { t.Key(Qt::Key_F11); }, "Stopped at "},
    };
    for (const auto& k : cases) {
      k.act();
      t.Window->Emulator().Halt();  // the test runs the frames
      QTRY_VERIFY(!t.Host().ReadingLabels());
      QVERIFY2(debugger->Status()->text().startsWith(QLatin1String(k.before)),
               qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(k.what), debugger->Status()->text())));
      QTest::keyClick(t.Window.get(), 'R');  // the main window's run key
      t.Window->FrameTimer().Tick();
      QCOMPARE(debugger->Status()->text(), running);
      t.Window->Emulator().Halt();
    }
    // Running on from the past with another input says both, and goes on saying it.
    for (int i = 0; i < 6; ++i) t.Window->FrameTimer().Tick();
    for (int i = 0; i < 4; ++i) t.Key(Qt::Key_PageUp);
    t.Host().Press(JoypadInput::A);
    t.Window->Emulator().Run();
    for (int i = 0; i < 3; ++i) {
      t.Window->FrameTimer().Tick();
      QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Running; left the recording: ")),
               qPrintable(debugger->Status()->text()));
    }
    t.Host().Release(JoypadInput::A);
    // A load whose labels cannot be read: their trouble is not run over.
    t.StartFromList(QStringLiteral("bad"));
    QTRY_VERIFY(!t.Host().ReadingLabels());
    t.Window->FrameTimer().Tick();
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("the symbol file 'bad.sym' is a folder")),
             qPrintable(debugger->Status()->text()));
    t.Window->Emulator().Halt();
  }

  // A new cartridge clears the Go to box: its labels were the old one's.
  void ANewCartridgeClearsTheGoToBox() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    debugger->GoToEntry()->setText(QStringLiteral("Bump"));
    QTest::keyClick(debugger->GoToEntry(), Qt::Key_Return);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Listing at 0110 (Bump)"));
    WriteCartridge(t.Folder(), QStringLiteral("other.gb"), LoopProgram());
    t.StartFromList(QStringLiteral("other"));
    QTRY_VERIFY(!t.Host().ReadingLabels());
    QVERIFY2(debugger->GoToEntry()->text().isEmpty(), qPrintable(debugger->GoToEntry()->text()));
  }

  // A long status line wraps in the window as it is: the window does not widen itself.
  void ALongStatusLeavesTheWindowsWidth() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    QTest::qWait(50);
    const int width = debugger->width();
    const QString news = QStringLiteral("Not modelled here: PUSH AF keeps the low four bits of F, which the machine "
                                        "does not hold apart from Z and C");
    const QString words[] = {
        QStringLiteral("Breakpoint at 01A1 (MainLoop)\n") + news + QLatin1Char('\n') + news,
        QStringLiteral("Stopped at 0150; LY, DIV and STAT stand still under Step Into (Run, Step Out or Run To Line "
                       "lets time pass) and a good deal more words than any window of this size could hold on one line"),
    };
    for (const QString& said : words) {
      emit t.Host().Stopped(said);
      QTest::qWait(50);
      QCOMPARE(debugger->Status()->text(), said);
      QCOMPARE(debugger->width(), width);
      QVERIFY2(debugger->minimumSizeHint().width() <= width,
               qPrintable(QStringLiteral("%1 > %2").arg(debugger->minimumSizeHint().width()).arg(width)));
    }
  }

  // A search back over a long recording, Reverse Continue or Last Write, returns before it is
  // done and goes on a slice at each tick of the frame timer, each tick returning to the event
  // loop, saying how far it got, with the machine where it was; Pause, the power switch and
  // closing the window end it, leaving the machine there; left to run, it ends where the whole
  // search ends. The test gives the ticks itself: how much a slice searches depends on the
  // machine's speed, and no check here does.
  void SearchBackRunsOnTheTicksUntilStopped() {
    const struct {
      const char* what;
      bool lastWrite;
      const char* stop;
    } cases[] = {
        {"Reverse Continue, paused", false, "pause"},
        {"Last Write, paused", true, "pause"},
        {"Reverse Continue, power off", false, "power"},
        {"Last Write, the window closed", true, "close"},
        {"Reverse Continue, left to run", false, "finish"},
    };
    for (const auto& k : cases) {
      Running t;
      DebuggerWindow* debugger = t.OpenDebugger();
      QVERIFY(debugger);
      debug::Timeline& timeline = t.Host().Debugger().Recorded;
      for (int i = 0; i < SearchedFrames; ++i) (void)timeline.Run(t.Host().State(), false);
      QVERIFY(timeline.KeyframesKept() > 10);
      const Machine before = t.State();
      if (k.lastWrite) {
        t.Host().LastWrite(0xC123);  // never written
      } else {
        t.Key(Qt::Key_F5, Qt::ShiftModifier);  // no stop set
      }
      QVERIFY2(t.Host().SearchingBack(), k.what);
      QVERIFY(t.Window->FrameTimer().Enabled());
      QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Running, searching back")),
               qPrintable(debugger->Status()->text()));
      QVERIFY(SameMachine(t.State(), before));

      // Each tick searches one slice, says how far the search got, and returns; the events
      // posted meanwhile are handled between two ticks. Only posted events are handled here:
      // the running timer's own ticks would add slices as time passes.
      QSignalSpy told(&t.Host(), &EmulatorHost::Stopped);
      for (int tick = 1; tick <= 3; ++tick) {
        t.Window->FrameTimer().Tick();
        QVERIFY2(t.Host().SearchingBack(), k.what);  // a search that ended so soon shows nothing here
        QCOMPARE(told.size(), tick);
        QVERIFY2(told.last().first().toString().startsWith(QStringLiteral("Running, searching back")),
                 qPrintable(told.last().first().toString()));
        bool handled = false;
        QMetaObject::invokeMethod(debugger, [&handled] { handled = true; }, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents();
        QVERIFY2(handled, k.what);
      }
      QVERIFY(SameMachine(t.State(), before));
      const QString pc = QStringLiteral("%1").arg(before.PC, 4, 16, QLatin1Char('0')).toUpper();
      if (QLatin1String(k.stop) == QLatin1String("pause")) {
        t.Key(Qt::Key_F6);
        QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Stopped searching back, still at ") + pc),
                 qPrintable(debugger->Status()->text()));
      } else if (QLatin1String(k.stop) == QLatin1String("power")) {
        QSignalSpy told(&t.Host(), &EmulatorHost::Stopped);
        QTest::mouseClick(t.Ui().powerSwitch, Qt::LeftButton);
        QVERIFY(!told.isEmpty());
        QVERIFY2(told.first().first().toString().startsWith(QStringLiteral("Stopped searching back, still at ") + pc),
                 qPrintable(told.first().first().toString()));
        // Then the window's own words for the power off.
        QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Power off")), qPrintable(debugger->Status()->text()));
      } else if (QLatin1String(k.stop) == QLatin1String("close")) {
        QTest::keyClick(t.Window.get(), 'D');
        QVERIFY(!t.Host().DebuggerOpen());
      } else {
        // Every slice searches at least one keyframe stretch, or a block of a long one.
        for (int tick = 0; tick < 100000 && t.Host().SearchingBack(); ++tick) t.Window->FrameTimer().Tick();
        QVERIFY2(!t.Host().SearchingBack(), k.what);
        QVERIFY(!t.Window->FrameTimer().Enabled());
        QCOMPARE(timeline.Position(), timeline.End());
        QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("No earlier hit in the recording; still at")),
                 qPrintable(debugger->Status()->text()));
        continue;
      }
      QVERIFY2(!t.Host().SearchingBack(), k.what);
      QVERIFY(!t.Window->FrameTimer().Enabled());
      QVERIFY(SameMachine(t.State(), before));
      QVERIFY(timeline.AtEnd());
      QTest::qWait(100);
      QVERIFY(SameMachine(t.State(), before));
    }
  }

  // The place beside the main window, for screens of several sizes and scales.
  void PlacementStaysWhollyOnTheMainWindowsScreen_data() {
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("remembered");  // (-1, -1): none
    QTest::addColumn<QRect>("expected");
    const QList<QRect> wide{QRect(0, 0, 1600, 900)};
    const QList<QRect> two{QRect(0, 0, 1600, 900), QRect(1600, 0, 1920, 1080)};
    const QPoint none(-1, -1);
    QTest::newRow("room at the right") << wide << QRect(100, 50, 233, 386) << QSize(732, 600) << none
                                       << QRect(345, 50, 732, 600);
    QTest::newRow("no room at the right: at the left")
        << wide << QRect(1100, 50, 233, 386) << QSize(732, 600) << none << QRect(356, 50, 732, 600);
    QTest::newRow("no room either side: over it, on the screen")
        << QList<QRect>{QRect(0, 0, 800, 600)} << QRect(300, 100, 233, 386) << QSize(732, 500) << none
        << QRect(0, 100, 732, 500);
    QTest::newRow("scale 2: larger than the screen, cut to it")
        << QList<QRect>{QRect(0, 0, 800, 450)} << QRect(100, 20, 233, 386) << QSize(1464, 600) << none
        << QRect(0, 0, 800, 450);
    QTest::newRow("low on the screen: moved up")
        << wide << QRect(100, 700, 233, 386) << QSize(732, 600) << none << QRect(345, 300, 732, 600);
    QTest::newRow("on the second screen") << two << QRect(1700, 100, 233, 386) << QSize(732, 600) << none
                                          << QRect(1945, 100, 732, 600);
    QTest::newRow("remembered, still on a screen")
        << two << QRect(100, 50, 233, 386) << QSize(732, 600) << QPoint(1800, 300) << QRect(1800, 300, 732, 600);
    QTest::newRow("remembered, on a screen gone")
        << wide << QRect(100, 50, 233, 386) << QSize(732, 600) << QPoint(1800, 300) << QRect(345, 50, 732, 600);
    QTest::newRow("remembered, partly off") << wide << QRect(100, 50, 233, 386) << QSize(732, 600)
                                            << QPoint(927, 50) << QRect(345, 50, 732, 600);
  }
  void PlacementStaysWhollyOnTheMainWindowsScreen() {
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, size);
    QFETCH(QPoint, remembered);
    QFETCH(QRect, expected);
    const std::optional<QPoint> place = remembered == QPoint(-1, -1) ? std::nullopt : std::optional<QPoint>(remembered);
    const QRect placed = PlaceBeside(mainFrame, size, screens, place);
    QCOMPARE(placed, expected);
    QVERIFY(std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.contains(placed); }));
  }

  void KeysInTheDebuggerPressNoJoypadInput() {
    Running t;
    QVERIFY(t.OpenDebugger());
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Up, Qt::Key_Z, Qt::Key_X, Qt::Key_Return, Qt::Key_Space}) {
      QTest::keyPress(t.Window->Debugger(), key);
      QCOMPARE(t.State().JoyDirections, 0);
      QCOMPARE(t.State().JoyButtons, 0);
      QTest::keyRelease(t.Window->Debugger(), key);
    }
  }

  // With the debugger closed, S and the frames are still recorded, before the window first opens
  // and while it is closed: opened afterwards, it goes back over them exactly.
  void ClosedDebuggerStillRecords() {
    Running t;
    const Machine started = t.State();
    t.Window->FrameTimer().Tick();
    const Machine afterFrame = t.State();
    QTest::keyClick(t.Window.get(), 'S');
    QTest::keyClick(t.Window.get(), 'S');
    t.Window->FrameTimer().Tick();
    QVERIFY(t.State().PC != 0x100);
    QVERIFY(t.OpenDebugger());
    t.Key(Qt::Key_PageUp);
    t.Key(Qt::Key_F7, Qt::ShiftModifier);
    t.Key(Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(SameMachine(t.State(), afterFrame));
    t.Key(Qt::Key_PageUp);
    QVERIFY(SameMachine(t.State(), started));
  }

  // A step with the debugger open shows the frame composed from video memory as it stands; with
  // it closed, S leaves the screen alone, as a single step without a debugger does.
  void StepRedrawsTheScreenOnlyWithTheDebuggerOpen_data() {
    QTest::addColumn<bool>("open");
    QTest::newRow("open") << true;
    QTest::newRow("closed") << false;
  }
  void StepRedrawsTheScreenOnlyWithTheDebuggerOpen() {
    QFETCH(bool, open);
    Running t;
    if (open) QVERIFY(t.OpenDebugger());
    const QImage before = t.Ui().screenView->Picture();
    QVERIFY(AllPixels(before, ScreenView::Background));
    QTest::keyClick(t.Window.get(), 'S');
    QCOMPARE(t.State().PC, 0x102);
    QCOMPARE(t.Ui().screenView->Picture() != before, open);
  }

  // The host reports to every view connected to it: the debugger window and another listener
  // both see a step. The debugger window going away while open closes the debugger and leaves
  // the other listener and the game screen wired as they were.
  void ViewsConnectSideBySide() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    QSignalSpy changes(&t.Host(), &EmulatorHost::StateChanged);
    QSignalSpy stops(&t.Host(), &EmulatorHost::Stopped);
    QSignalSpy frames(&t.Host(), &EmulatorHost::FrameReady);
    t.Key(Qt::Key_F11);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Stopped at 0102 (Loop)"));
    QVERIFY(debugger->Registers()->Text().contains(QStringLiteral("PC 0102")));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.front().front().toBool(), true);
    QCOMPARE(stops.count(), 1);
    QCOMPARE(stops.front().front().toString(), QStringLiteral("Stopped at 0102 (Loop)"));
    QCOMPARE(frames.count(), 1);

    delete debugger;
    QCOMPARE(t.Window->Debugger(), nullptr);
    QVERIFY(!t.Host().DebuggerOpen());
    // The step after it is the plain one, the timer's frames still reach the screen, and Shift+D
    // makes a new debugger window that reports as the first did.
    QTest::keyClick(t.Window.get(), 'S');
    QCOMPARE(t.State().PC, 0x103);
    QCOMPARE(changes.count(), 1);
    t.Window->FrameTimer().Tick();
    QCOMPARE(frames.count(), 1);  // the LCD is off
    DebuggerWindow* second = t.OpenDebugger();
    QVERIFY(second);
    t.Key(Qt::Key_F11);
    QVERIFY2(second->Registers()->Text().contains(QStringLiteral("PC ")), qPrintable(second->Registers()->Text()));
    QCOMPARE(second->Status()->text(), stops.back().front().toString());
    QCOMPARE(changes.back().front().toBool(), true);
    QVERIFY(changes.count() >= 2);
  }

  void VideoMemoryPictures() {
    Machine m;
    // Tile 1, top row: colours 0 1 2 3 0 1 2 3 from the two bit planes.
    m.Ram[0x8010 - 0x8000] = 0x55;
    m.Ram[0x8011 - 0x8000] = 0x33;
    const QImage tiles = TilePicture(m);
    QCOMPARE(tiles.size(), QSize(128, 192));
    const QRgb expected[8] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000, 0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
    for (int x = 0; x < 8; ++x) QCOMPARE(tiles.pixel(8 + x, 0) & 0xFFFFFF, expected[x]);

    m.Ram[AddrSCX - 0x8000] = 250;
    m.Ram[AddrSCY - 0x8000] = 120;
    const QImage map = BackgroundPicture(m);
    QCOMPARE(map.size(), QSize(256, 256));
    const QRgb outline = map.pixel(250, 120);
    QVERIFY((outline & 0xFFFFFF) != 0xFFFFFF);
    // The frame wraps round the map's right and bottom edges.
    QCOMPARE(map.pixel((250 + 159) & 255, 120), outline);
    QCOMPARE(map.pixel(250, (120 + 143) & 255), outline);
    QCOMPARE(map.pixel(100, 100) & 0xFFFFFF, 0xFFFFFFu);
  }
};

TANDRA_WINDOW_TEST(DebuggerWindowTest, "debugger_window");
#include "debugger_window_test.moc"
