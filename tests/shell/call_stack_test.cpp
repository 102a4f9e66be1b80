// The debugger window's Calls page: the chain where the machine stands, named by the labels,
// following steps and steps back, marked where the stack was written over, and a click on a frame
// showing its code in the listing.

#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "debugger_fixture.h"
#include "shell/call_stack_view.h"
#include "shell/disassembly_view.h"
#include "shell/stop_list_view.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

struct Calls : Running {
  DebuggerWindow* Window_ = nullptr;
  Calls() {
    Window_ = OpenDebugger();
    if (Window_) Window_->LowerPages()->setCurrentWidget(Window_->Calls());
  }
  QTreeWidget* Frames() { return Window_->Calls()->Frames(); }
  QStringList Rows() {
    QStringList rows;
    for (int row = 0; row < Frames()->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = Frames()->topLevelItem(row);
      rows << QStringLiteral("%1 | %2 | %3 | %4")
                  .arg(item->text(CallStackView::RoutineColumn), item->text(CallStackView::ReturnColumn),
                       item->text(CallStackView::KindColumn), item->text(CallStackView::MarkColumn));
    }
    return rows;
  }
  void ClickCell(int row, int column) {
    const QRect cell = Frames()->visualRect(Frames()->model()->index(row, column));
    QTest::mouseClick(Frames()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) Host().SingleStep();
  }
};

}  // namespace

class CallStackTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsTheChainAndTakesTheListingToAFrame() {
    Calls t;
    QVERIFY(t.Window_);
    QVERIFY(t.Window_->Calls()->isVisible());
    QCOMPARE(t.Rows(), QStringList());
    // LD A,5; INC A; LD (counter),A; CALL Bump: in Bump.
    t.Steps(4);
    QCOMPARE(t.State().PC, 0x110);
    QCOMPARE(t.Rows(), QStringList{QStringLiteral("0110 Bump | 0109 Loop+7 | CALL | ")});
    QVERIFY2(t.Window_->Calls()->Note()->text().startsWith(QStringLiteral("Calls followed since the recording began")),
             qPrintable(t.Window_->Calls()->Note()->text()));

    DisassemblyView* listing = t.Window_->Listing();
    t.ClickCell(0, CallStackView::ReturnColumn);
    QCOMPARE(listing->Selected(), 0x109);
    QVERIFY(!listing->Following());
    QVERIFY2(t.Window_->Status()->text().contains(QStringLiteral("0109")), qPrintable(t.Window_->Status()->text()));
    t.ClickCell(0, CallStackView::RoutineColumn);
    QCOMPARE(listing->Selected(), 0x110);

    // INC B, RET: back at the top level; a step back is in Bump again.
    t.Steps(2);
    QCOMPARE(t.State().PC, 0x109);
    QCOMPARE(t.Rows(), QStringList());
    QVERIFY(t.Host().StepBack());
    QCOMPARE(t.Rows(), QStringList{QStringLiteral("0110 Bump | 0109 Loop+7 | CALL | ")});

    // The return address written over from outside: the frame stays, marked.
    QVERIFY(t.Host().EditMemory(0xFFFC, 0x34));
    QCOMPARE(t.Rows(), QStringList{QStringLiteral("0110 Bump | 0109 Loop+7 | CALL | ! slot FFFC holds 0134")});
  }

  // Hidden, the page is not worked out; shown again, it is at the machine's point.
  void FollowsTheMachineWhileItsPageWasHidden() {
    Calls t;
    QVERIFY(t.Window_);
    t.Window_->LowerPages()->setCurrentWidget(t.Window_->StopList());
    t.Steps(4);
    QCOMPARE(t.Rows(), QStringList());
    t.Window_->LowerPages()->setCurrentWidget(t.Window_->Calls());
    QCOMPARE(t.Rows(), QStringList{QStringLiteral("0110 Bump | 0109 Loop+7 | CALL | ")});
    // Frames run on: the chain at each frame's end.
    for (int i = 0; i < 3; ++i) QVERIFY(t.Host().RunFrame());
    const QStringList rows = t.Rows();
    QVERIFY(rows.isEmpty() || rows == QStringList{QStringLiteral("0110 Bump | 0109 Loop+7 | CALL | ")});
    QCOMPARE(rows.isEmpty(), t.State().PC != 0x110 && t.State().PC != 0x111);
  }

  // An interrupt's frame is named by its vector: EI lets a pending V-blank in at once.
  void NamesInterruptEntries() {
    WindowUnderTest w;
    // LD A,1; LDH (IE),A; LDH (IF),A; EI
    WriteCartridge(w.Folder(), QStringLiteral("vblank.gb"), QByteArray("\x3E\x01\xE0\xFF\xE0\x0F\xFB", 7));
    w.StartFromList(QStringLiteral("vblank"));
    w.Window->Emulator().Halt();
    QTRY_VERIFY(!w.Window->Emulator().ReadingLabels());
    QTest::keyClick(w.Window.get(), 'D');
    DebuggerWindow* debugger = w.Window->Debugger();
    QVERIFY(debugger);
    debugger->LowerPages()->setCurrentWidget(debugger->Calls());
    for (int i = 0; i < 4; ++i) w.Window->Emulator().SingleStep();
    QCOMPARE(w.Window->Emulator().State().PC, 0x40);
    QTreeWidget* frames = debugger->Calls()->Frames();
    QCOMPARE(frames->topLevelItemCount(), 1);
    QCOMPARE(frames->topLevelItem(0)->text(CallStackView::RoutineColumn), QStringLiteral("0040"));
    QCOMPARE(frames->topLevelItem(0)->text(CallStackView::ReturnColumn), QStringLiteral("0107"));
    QCOMPARE(frames->topLevelItem(0)->text(CallStackView::KindColumn), QStringLiteral("Interrupt (V-blank)"));
  }

  // A long run with the page hidden: shown again, the frame on the stack from before is read from
  // its bytes, marked, and the line above says so.
  void MarksTheFramesItDidNotSeeEntered() {
    Calls t;
    QVERIFY(t.Window_);
    t.Window_->LowerPages()->setCurrentWidget(t.Window_->StopList());
    for (uint64_t i = 0; i < debug::CallStackHistory::MostCallsPlayed + 100; ++i) QVERIFY(t.Host().RunFrame());
    for (int i = 0; i < 10 && t.State().PC != 0x111; ++i) t.Steps(1);
    QCOMPARE(t.State().PC, 0x111);  // in Bump, past its INC B
    t.Window_->LowerPages()->setCurrentWidget(t.Window_->Calls());
    QCOMPARE(t.Rows(), QStringList{QStringLiteral("0110 Bump | 0109 Loop+7 | CALL | ? read from the stack")});
    QVERIFY2(t.Window_->Calls()->Note()->text().contains(QStringLiteral("read from its bytes, unverified")),
             qPrintable(t.Window_->Calls()->Note()->text()));
  }
};

TANDRA_WINDOW_TEST(CallStackTest, "call_stack");
#include "call_stack_test.moc"
