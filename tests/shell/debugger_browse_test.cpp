// Browsing and editing in the debugger window: the listing scrolls over the whole space, goes to
// an address or label and follows PC only while the machine moves; memory and registers are
// edited in place, within their ranges, as points that a step back undoes; memory is searched.

#include <QCheckBox>
#include <QLabel>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "core/memory_bus.h"
#include "debugger_fixture.h"
#include "shell/disassembly_view.h"
#include "shell/memory_grid.h"
#include "shell/memory_view.h"
#include "shell/register_view.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

void TurnWheel(QWidget* widget, int angle) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
}

void Type(QWidget* widget, const QString& text) { QTest::keyClicks(widget, text); }

}  // namespace

class DebuggerBrowseTest : public QObject {
  Q_OBJECT

 private slots:
  // Opened at PC 0100, the listing shows the four instructions before it; the wheel, the bar and
  // the keys move it by instructions, the bar's drag by address, with the bank shown at 4000-7FFF.
  void ListingScrollsOverTheWholeSpace() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    DisassemblyView* listing = debugger->Listing();
    QCOMPARE(listing->Top(), 0x00FC);
    QCOMPARE(listing->RowOf(0x100), 4);
    QVERIFY(listing->Following());

    TurnWheel(listing, -120);  // a notch down: three instructions
    QCOMPARE(listing->Top(), 0x00FF);
    QVERIFY(!listing->Following());
    TurnWheel(listing->ScrollBar(), 120);  // over the bar too, by instructions
    QCOMPARE(listing->Top(), 0x00FC);

    listing->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(listing->Top(), 0x00FD);
    listing->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(listing->Top() > 0x0100);
    QCOMPARE(listing->ScrollBar()->value(), listing->Top());

    listing->ScrollBar()->setSliderPosition(0x4000);
    listing->ScrollBar()->triggerAction(QAbstractSlider::SliderMove);
    QCOMPARE(listing->Top(), 0x4000);
    QVERIFY2(listing->Rows().front().Text.startsWith(QStringLiteral("01:4000  00")), qPrintable(listing->Rows().front().Text));
    listing->ScrollBar()->setSliderPosition(0x8000);
    listing->ScrollBar()->triggerAction(QAbstractSlider::SliderMove);
    QVERIFY2(listing->Rows().front().Text.startsWith(QStringLiteral("   8000  ")), qPrintable(listing->Rows().front().Text));

    // The keys: Ctrl+Down a page, Down at the bottom line a line.
    listing->setFocus();
    listing->GoTo(0x0100);
    const int32_t before = listing->Top();
    QTest::keyClick(listing, Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(listing->Top() > before);
    QTest::keyClick(listing, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(listing->Top(), before);
    for (int i = 0; i < 40; ++i) QTest::keyClick(listing, Qt::Key_Down);
    QVERIFY(listing->Top() > before);
    const int selectedRow = listing->RowOf(listing->Selected());
    QVERIFY(selectedRow >= 0 && listing->TextOf(selectedRow).bottom() <= listing->height());
  }

  void GoToTakesAnAddressOrALabel_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("address");  // -1: not one
    QTest::addColumn<QString>("status");
    QTest::newRow("label") << "Bump" << 0x0110 << "Listing at 0110 (Bump)";
    QTest::newRow("hex") << "$4010" << 0x4010 << "Listing at 4010";
    QTest::newRow("bad text") << "Nowhere" << -1 << "Not an address or label: Nowhere";
  }
  void GoToTakesAnAddressOrALabel() {
    QFETCH(QString, typed);
    QFETCH(int, address);
    QFETCH(QString, status);
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    DisassemblyView* listing = debugger->Listing();
    const int32_t top = listing->Top();
    t.Key(Qt::Key_G, Qt::ControlModifier);
    QVERIFY(debugger->GoToEntry()->hasFocus());
    Type(debugger->GoToEntry(), typed);
    QTest::keyClick(debugger->GoToEntry(), Qt::Key_Return);
    QCOMPARE(debugger->Status()->text(), status);
    if (address < 0) {
      QCOMPARE(listing->Top(), top);
      QVERIFY(listing->Following());
      return;
    }
    QVERIFY(!listing->Following());
    QCOMPARE(listing->Selected(), address);
    const int row = listing->RowOf(address);
    QVERIFY(row > 0 && row <= DisassemblyView::InstructionsBefore + 1);
  }

  // Browsing holds while nothing moves the machine (an edit included); a step, a tick of the
  // frame timer or Show PC bring the listing back to PC.
  void ListingFollowsPcOnlyWhileTheMachineMoves() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    DisassemblyView* listing = debugger->Listing();
    const auto away = [&] {
      listing->GoTo(0x2000);
      QCOMPARE(listing->RowOf(t.State().PC), -1);
    };
    away();
    QVERIFY(t.Host().EditMemory(0xC100, 0x12).Ok());
    QCOMPARE(listing->RowOf(t.State().PC), -1);
    t.Key(Qt::Key_F11);
    QVERIFY(listing->Following());
    QVERIFY(listing->RowOf(t.State().PC) >= 0);

    away();
    t.Window->FrameTimer().Tick();
    QVERIFY(listing->RowOf(t.State().PC) >= 0);

    away();
    t.Key(Qt::Key_P, Qt::ControlModifier);
    QVERIFY(listing->Following());
    QVERIFY(listing->RowOf(t.State().PC) >= DisassemblyView::InstructionsBefore);
    const QString pc = QStringLiteral("%1").arg(t.State().PC, 4, 16, QLatin1Char('0')).toUpper();
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Listing at PC ") + pc), qPrintable(debugger->Status()->text()));
  }

  // A byte is edited in place in hex: a digit starts the edit, other keys do not, Enter writes it
  // through the bus, and a step back undoes it. The cartridge area is refused with a message.
  void MemoryIsEditedInPlace() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    MemoryGrid* grid = debugger->Memory()->Grid();
    QCOMPARE(grid->Cursor(), 0xC000);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Z);  // not hex: no edit
    QVERIFY(!grid->Editor()->isVisible());
    const Machine before = t.State();
    QTest::keyClicks(grid, QStringLiteral("3"));
    QVERIFY(grid->Editor()->isVisible());
    QTest::keyClicks(grid->Editor(), QStringLiteral("G"));  // the box takes hex digits only
    QCOMPARE(grid->Editor()->text(), QStringLiteral("3"));
    QTest::keyClicks(grid->Editor(), QStringLiteral("c"));
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
    QCOMPARE(ReadMem(t.State(), 0xC000), 0x3C);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Wrote 3C at C000"));
    QVERIFY(!grid->Editor()->isVisible());
    QCOMPARE(grid->Cursor(), 0xC001);
    QVERIFY(grid->Text().startsWith(QStringLiteral("C000  3C 00")));

    t.Key(Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(SameMachine(t.State(), before));
    QVERIFY(grid->Text().startsWith(QStringLiteral("C000  00 00")));
    t.Key(Qt::Key_F7);
    QCOMPARE(ReadMem(t.State(), 0xC000), 0x3C);

    // Escape drops an edit.
    QTest::keyClicks(grid, QStringLiteral("7"));
    QTest::keyClick(grid->Editor(), Qt::Key_Escape);
    QVERIFY(!grid->Editor()->isVisible());
    QCOMPARE(ReadMem(t.State(), 0xC001), 0);

    // The cartridge: refused, nothing changed, the cursor stays.
    grid->SetCursor(0x0150);
    const Machine rom = t.State();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->Editor()->text(), QStringLiteral("00"));
    QTest::keyClicks(grid->Editor(), QStringLiteral("C3"));
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("ROM cannot be edited: 0150"));
    QVERIFY(SameMachine(t.State(), rom));
    QCOMPARE(t.State().RomBank, rom.RomBank);
    QCOMPARE(grid->Cursor(), 0x0150);
  }

  // An edit made where more than a few seconds of recorded play follow would drop them: it is
  // asked about first, No keeps everything as it was, and Yes edits and says how much went. Close
  // to the newest point nothing is asked.
  void AnEditInThePastAsksBeforeDroppingTheFuture() {
    Running t;
    for (int i = 0; i < 200; ++i) t.Window->FrameTimer().Tick();
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    const debug::Timeline& timeline = t.Host().Debugger().Recorded;
    for (int i = 0; i < 150; ++i) QVERIFY(t.Host().FrameBack());
    MemoryGrid* grid = debugger->Memory()->Grid();
    grid->setFocus();
    const auto edit = [&] {
      QTest::keyClicks(grid, QStringLiteral("5"));
      QTest::keyClick(grid->Editor(), Qt::Key_Return);
    };
    const Machine before = t.State();
    const size_t calls = timeline.Calls().size();
    t.Boxes.YesNoAnswers = {false};
    edit();
    QCOMPARE(t.Boxes.Questions.size(), 1);
    QVERIFY2(t.Boxes.Questions[0].Text.startsWith(QStringLiteral("This drops the 149 recorded frames after this point")),
             qPrintable(t.Boxes.Questions[0].Text));
    QVERIFY(SameMachine(t.State(), before));
    QCOMPARE(timeline.Calls().size(), calls);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Not written: the recorded future is kept"));

    grid->SetCursor(0xC000);
    t.Boxes.YesNoAnswers = {true};
    edit();
    QCOMPARE(t.Boxes.Questions.size(), 2);
    QCOMPARE(ReadMem(t.State(), 0xC000), 0x05);
    QVERIFY(timeline.AtEnd());
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Wrote 05 at C000; left the recording: ")),
             qPrintable(debugger->Status()->text()));

    // A few frames on and one back: too little to ask about.
    for (int i = 0; i < 3; ++i) t.Window->FrameTimer().Tick();
    QVERIFY(t.Host().FrameBack());
    grid->SetCursor(0xC000);
    edit();
    QCOMPARE(t.Boxes.Questions.size(), 2);
    QCOMPARE(ReadMem(t.State(), 0xC000), 0x05);
  }

  // A byte's right-button menu: Last Write goes back before the instruction that wrote the byte
  // last, and Ctrl+W asks the same for the cursor byte from there, one write further back; a
  // byte nothing wrote says so and the machine stays where it was.
  void LastWriteFromTheByteMenu() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    for (int i = 0; i < 3; ++i) QVERIFY(t.Host().RunFrame());
    MemoryGrid* grid = debugger->Memory()->Grid();
    QMenu* menu = grid->ByteMenu();
    const auto openMenuOn = [&](int32_t address) {
      const QPoint at = grid->CellOf(address).center();
      QContextMenuEvent open(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
      QApplication::sendEvent(grid, &open);
    };

    openMenuOn(0xC002);
    QVERIFY(menu->isVisible());
    QCOMPARE(grid->Cursor(), 0xC002);
    const Machine before = t.State();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(grid->LastWriteAction()).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(debugger->Status()->text(), QStringLiteral("C002 was not written this session"));
    QVERIFY(SameMachine(t.State(), before));

    openMenuOn(0xC000);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(grid->LastWriteAction()).center());
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Last write to C000 (counter): LD (counter),A at 0103"));
    QCOMPARE(t.State().PC, 0x0103);
    const int32_t value = t.State().A;
    QCOMPARE(ReadMem(t.State(), 0xC000), (value - 1) & 0xFF);  // the write is still to come

    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(t.State().PC, 0x0103);
    QCOMPARE(int32_t{t.State().A}, (value - 1) & 0xFF);
    QCOMPARE(grid->Cursor(), 0xC000);

    // Like every command that moves the machine, it waits for the power.
    t.Host().SetPowerOn(false);
    QVERIFY(!grid->LastWriteAction()->isEnabled());
    t.Host().SetPowerOn(true);
    QVERIFY(grid->LastWriteAction()->isEnabled());
  }

  void MemoryScrollsOverTheWholeSpace() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    MemoryGrid* grid = debugger->Memory()->Grid();
    TurnWheel(grid, -120);
    QCOMPARE(grid->Start(), 0xC030);
    grid->ScrollBar()->setSliderPosition(0x1237);
    grid->ScrollBar()->triggerAction(QAbstractSlider::SliderMove);
    QCOMPARE(grid->Start(), 0x1230);
    grid->setFocus();
    grid->SetCursor(0x1230);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->Cursor(), 0x1220);
    QCOMPARE(grid->Start(), 0x1220);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(grid->Start(), 0x1220 + 16 * (grid->VisibleRows() - 1));
    grid->SetCursor(0xFFFF);
    QVERIFY(!grid->CellOf(0xFFFF).isEmpty());
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->Cursor(), 0xFFFF);
  }

  void SearchFindsTheNextMatchAndWraps() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    auto* search = debugger->Memory()->findChild<QLineEdit*>(QStringLiteral("memorySearch"));
    QVERIFY(search);
    QVERIFY(t.Host().EditMemory(0xC012, 0x3C).Ok());
    QVERIFY(t.Host().EditMemory(0xC013, 0xEA).Ok());
    const struct {
      const char* typed;
      const char* status;
      int cursor;
    } steps[] = {
        {"3C EA", "Found 3C EA at C012", 0xC012},
        {"", "Found 3C EA at 0102 (Loop), from the start again", 0x0102},  // Enter again: the next
        {"", "Found 3C EA at C012", 0xC012},
        {"3E 01", "Not found: 3E 01", 0xC012},
        {"3X", "Not hex bytes: 3X", 0xC012},
    };
    for (const auto& step : steps) {
      if (*step.typed) {
        search->clear();
        Type(search, QLatin1String(step.typed));
      }
      QTest::keyClick(search, Qt::Key_Return);
      QCOMPARE(debugger->Status()->text(), QLatin1String(step.status));
      QCOMPARE(debugger->Memory()->Grid()->Cursor(), step.cursor);
    }
  }

  // The first DAA a step runs is told below the step's words; the second is not.
  void StatusLineTellsWhatTheMachineDoesNotModelOnce() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    // DAA; JR back to it, in RAM.
    QVERIFY(t.Host().EditMemory(0xC000, 0x27).Ok());
    QVERIFY(t.Host().EditMemory(0xC001, 0x18).Ok());
    QVERIFY(t.Host().EditMemory(0xC002, 0xFD).Ok());
    QVERIFY(t.Host().EditRegister(debug::RegisterName::PC, 0xC000).Ok());
    const QString daa = QStringLiteral("\nNot modelled here: DAA at C000 (this machine keeps only the Z and C flags)");
    const bool told[] = {true, false, false};
    for (bool tells : told) {
      t.Host().SingleStep();
      const QString status = debugger->Status()->text();
      QVERIFY2(status.endsWith(daa) == tells, qPrintable(status));
      QVERIFY2(!status.isEmpty(), qPrintable(status));
    }
  }

  // Each register within its range: hex digits only, PC and SP up to four, a flag a tick box.
  void RegistersAreEditedInPlace() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    RegisterView* registers = debugger->Registers();
    QLineEdit* pc = registers->Field(debug::RegisterName::PC);
    QLineEdit* a = registers->Field(debug::RegisterName::A);
    QVERIFY(pc && a);
    const Machine before = t.State();

    pc->setFocus();
    pc->selectAll();
    Type(pc, QStringLiteral("0110z"));
    QCOMPARE(pc->text(), QStringLiteral("0110"));
    QTest::keyClick(pc, Qt::Key_Return);
    QCOMPARE(t.State().PC, 0x0110);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Set PC to 0110"));
    QVERIFY(debugger->Listing()->RowOf(0x0110) >= 0);

    a->setFocus();
    a->selectAll();
    Type(a, QStringLiteral("1FF"));  // two digits at most
    QCOMPARE(a->text(), QStringLiteral("1F"));
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(t.State().A, 0x1F);

    // Escape puts back what the machine holds.
    a->selectAll();
    Type(a, QStringLiteral("77"));
    QTest::keyClick(a, Qt::Key_Escape);
    QCOMPARE(a->text(), QStringLiteral("1F"));
    QCOMPARE(t.State().A, 0x1F);

    QCheckBox* zero = registers->Flag(debug::RegisterName::FlagZ);
    QVERIFY(zero);
    const bool wasSet = t.State().FlagZ;
    QCOMPARE(zero->isChecked(), wasSet);
    QTest::mouseClick(zero, Qt::LeftButton, {}, QPoint(zero->height() / 2, zero->height() / 2));
    QCOMPARE(t.State().FlagZ, !wasSet);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Set Z flag to %1").arg(wasSet ? 0 : 1));

    for (int i = 0; i < 3; ++i) t.Key(Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(SameMachine(t.State(), before));
    QCOMPARE(pc->text(), QStringLiteral("0100"));
    QCOMPARE(zero->isChecked(), wasSet);
  }
};

TANDRA_WINDOW_TEST(DebuggerBrowseTest, "debugger_browse");
#include "debugger_browse_test.moc"
