// The debugger window's address boxes read addresses as the window shows them, in hex, with a
// ROM bank as a .sym file writes it; its status line says where a paused game stands and keeps
// the views below it still; the forward moves go on from the newest point; the sprite table is
// in hex.

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "debug/stop_set.h"
#include "debugger_fixture.h"
#include "shell/disassembly_view.h"
#include "shell/hex_text.h"
#include "shell/memory_grid.h"
#include "shell/memory_view.h"
#include "shell/register_view.h"
#include "shell/sprite_sheet.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

void Enter(QLineEdit* box, const QString& text) {
  box->clear();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
}

QLineEdit* MemoryBox(DebuggerWindow& debugger) {
  return debugger.Memory()->findChild<QLineEdit*>(QStringLiteral("memoryAddress"));
}

// Four banks: the counting program in bank 0, and in bank 2 at 4000 LD A,0x22 under the label
// Far; bank 1, mapped at the start, holds zeros.
struct FourBanks : WindowUnderTest {
  FourBanks() {
    QByteArray image(4 * 0x4000, '\0');
    const QByteArray code = CountingProgram();
    image.replace(0x0100, code.size(), code);
    image[0x0134] = 'F';
    image[2 * 0x4000] = '\x3E';
    image[2 * 0x4000 + 1] = '\x22';
    Overwrite(Folder().filePath(QStringLiteral("banks.gb")), image);
    Overwrite(Folder().filePath(QStringLiteral("banks.sym")), "02:4000 Far\n00:0110 Bump\n");
    StartFromList(QStringLiteral("banks"));
    Window->Emulator().Halt();
    QTRY_VERIFY(!Window->Emulator().ReadingLabels());
    QTest::keyClick(Window.get(), 'D');
    QApplication::setActiveWindow(Window->Debugger());
  }
};

}  // namespace

class DebuggerBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  // A bare number is hex in every box, as every address the window shows is; decimal needs "#".
  void BoxesReadHex_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("address");
    QTest::newRow("four digits") << "0150" << 0x0150;
    QTest::newRow("digits only, above the decimal reading's range") << "9000" << 0x9000;
    QTest::newRow("letters") << "FFF0" << 0xFFF0;
    QTest::newRow("decimal after #") << "#336" << 0x0150;
    QTest::newRow("the session file's form") << "$C000" << 0xC000;
  }
  void BoxesReadHex() {
    QFETCH(QString, typed);
    QFETCH(int, address);
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);

    Enter(debugger->GoToEntry(), typed);
    QCOMPARE(debugger->Listing()->Selected(), address);
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Listing at %1").arg(HexText(address, 4))),
             qPrintable(debugger->Status()->text()));

    Enter(MemoryBox(*debugger), typed);
    QCOMPARE(debugger->Memory()->Start(), address);
    // Kept in the session file in its own syntax, read there as the same address.
    const QString kept = t.Host().SessionMemoryAddress();
    QVERIFY2(kept == typed || kept == QStringLiteral("$") + HexText(address, 4), qPrintable(kept));

    Enter(debugger->WatchEntry(), typed);
    QCOMPARE(debug::BoxWatch(t.Host().Debugger().Stops), std::optional<int32_t>(address));
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Watching %1").arg(HexText(address, 4)));
  }

  // A session file's memory line reads numbers as decimal: the box shows it as the same address.
  void TheSessionsMemoryAddressKeepsItsPlace() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    emit t.Host().SessionLoaded(QStringLiteral("336"));
    QCOMPARE(debugger->Memory()->Typed(), QStringLiteral("$0150"));
    QCOMPARE(debugger->Memory()->Start(), 0x0150);
  }

  // Go to and the memory box take bank:address as a .sym file writes it, and a label of another
  // bank: the listing and the memory show that bank at 4000-7FFF, the machine's bank untouched,
  // until the listing follows PC again.
  void BankAndAddress() {
    FourBanks t;
    DebuggerWindow* debugger = t.Window->Debugger();
    QVERIFY(debugger);
    const Machine& m = t.Window->Emulator().State();
    QCOMPARE(int(m.RomBank), 1);
    DisassemblyView* listing = debugger->Listing();

    for (const QString& typed : {QStringLiteral("02:4000"), QStringLiteral("Far")}) {
      Enter(debugger->GoToEntry(), typed);
      QCOMPARE(debugger->Status()->text(), QStringLiteral("Listing at 02:4000 (Far)"));
      QCOMPARE(listing->Selected(), 0x4000);
      QCOMPARE(listing->ShownBank(), 2);
      const int row = listing->RowOf(0x4000);
      QVERIFY(row >= 0);
      QVERIFY2(listing->Rows()[size_t(row)].Text.startsWith(QStringLiteral("02:4000  3E 22")),
               qPrintable(listing->Rows()[size_t(row)].Text));
      QCOMPARE(int(m.RomBank), 1);
    }
    Enter(debugger->GoToEntry(), QStringLiteral("4000"));
    QCOMPARE(listing->ShownBank(), 1);
    QVERIFY2(listing->Rows()[size_t(listing->RowOf(0x4000))].Text.startsWith(QStringLiteral("01:4000  00")),
             qPrintable(listing->Rows()[size_t(listing->RowOf(0x4000))].Text));
    Enter(debugger->GoToEntry(), QStringLiteral("02:4000"));
    t.Window->Emulator().SingleStep();
    QCOMPARE(listing->ShownBank(), 1);

    auto* dump = debugger->Memory()->findChild<MemoryGrid*>(QStringLiteral("memoryDump"));
    Enter(MemoryBox(*debugger), QStringLiteral("02:4000"));
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Memory at 02:4000 (Far)"));
    QVERIFY2(dump->Text().startsWith(QStringLiteral("4000  3E 22")), qPrintable(dump->Text()));
    Enter(MemoryBox(*debugger), QStringLiteral("4000"));
    QVERIFY2(dump->Text().startsWith(QStringLiteral("4000  00 00")), qPrintable(dump->Text()));
  }

  // Opened on a paused game, the status line says where it stands.
  void OpenedOnAPausedGameSaysWhereItStands() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    QCOMPARE(debugger->Status()->text(), QStringLiteral("Paused at %1").arg(HexText(t.State().PC, 4)));
  }

  // However many lines the status line is told, the views below it stay where they were.
  void TheStatusLineKeepsTheLayoutStill() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    debugger->layout()->activate();
    const QRect listing = debugger->Listing()->geometry();
    const QRect registers = debugger->Registers()->geometry();
    const QString news = QStringLiteral(
        "Stopped at 0150\nNot modelled here: DAA at 0234 (this machine keeps only the Z and C flags)\n"
        "Not modelled here: sound register FF26 written at 0150 (it is plain memory here)\n"
        "Not modelled here: STOP at 0300 (one byte that does nothing)");
    emit t.Host().Stopped(news);
    debugger->layout()->activate();
    QCoreApplication::processEvents();
    QCOMPARE(debugger->Status()->text(), news);
    QCOMPARE(debugger->Listing()->geometry(), listing);
    QCOMPARE(debugger->Registers()->geometry(), registers);
    emit t.Host().Stopped(QStringLiteral("Stopped at 0150"));
    debugger->layout()->activate();
    QCOMPARE(debugger->Listing()->geometry(), listing);
  }

  // At the newest point Frame Forward and Step Forward go on with the live game.
  void ForwardAtTheNewestPoint() {
    Running t;
    DebuggerWindow* debugger = t.OpenDebugger();
    QVERIFY(debugger);
    const size_t calls = t.Host().Debugger().Recorded.Calls().size();
    t.Key(Qt::Key_PageDown);
    QVERIFY2(debugger->Status()->text().startsWith(QStringLiteral("Frame forward to ")),
             qPrintable(debugger->Status()->text()));
    QCOMPARE(t.Host().Debugger().Recorded.Calls().size(), calls + 1);
    const int32_t pc = t.State().PC;
    t.Key(Qt::Key_F7);
    QVERIFY(t.State().PC != pc);
    QCOMPARE(t.Host().Debugger().Recorded.Calls().size(), calls + 2);
  }

  // The sprite table in hex, as the rest of the debugger: number, X, Y, tile and flags.
  void SpriteRowsAreHex() {
    Machine m;
    m.Ram[0xFE00 + 4 * 0x1B - 0x8000] = 0x10;      // Y
    m.Ram[0xFE00 + 4 * 0x1B + 1 - 0x8000] = 0xA8;  // X
    m.Ram[0xFE00 + 4 * 0x1B + 2 - 0x8000] = 0x1A;  // tile
    m.Ram[0xFE00 + 4 * 0x1B + 3 - 0x8000] = 0x20;  // x-flip
    QCOMPARE(SpriteRow(m, 0x1B), QStringLiteral("1B  A8  10   1A   20 x-flip"));
    // Each number ends under the end of its heading's word (the flags start under theirs).
    const QString heading = SpriteHeading();
    const QString row = SpriteRow(m, 0x1B);
    for (const QString& word : {QStringLiteral("#"), QStringLiteral("X"), QStringLiteral("Y")}) {
      const qsizetype end = heading.indexOf(word) + word.size() - 1;
      QVERIFY2(row[end] != QLatin1Char(' ') && (end + 1 == row.size() || row[end + 1] == QLatin1Char(' ')),
               qPrintable(word));
    }
    QCOMPARE(row.indexOf(QStringLiteral("20 x-flip")), heading.indexOf(QStringLiteral("Flags")));
  }
};

TANDRA_WINDOW_TEST(DebuggerBoxesTest, "debugger_boxes");
#include "debugger_boxes_test.moc"
