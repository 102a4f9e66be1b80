// The debugger window's Breakpoints page: every stop in one list (the listing's margin, the Watch
// box and the Shift+B address show up there), the stop's box with its kinds, condition and hit
// count and the reasons it refuses, switching off and deleting, and the session file that keeps
// the list beside the cartridge.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QScreen>

#include "debug/stop_set.h"
#include "shell/debugger_window.h"
#include "shell/disassembly_view.h"
#include "shell/emulator_host.h"
#include "shell/memory_view.h"
#include "shell/stop_dialog.h"
#include "shell/stop_list_view.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// 0100 LD A,5 / 0102 Loop: INC A / 0103 LD (C000),A / 0106 CALL Bump / 0109 JR Loop
// 010B-010F NOPs / 0110 Bump: INC B / 0111 RET
QByteArray CountingProgram() {
  QByteArray code("\x3E\x05\x3C\xEA\x00\xC0\xCD\x10\x01\x18\xF7", 11);
  code.append(QByteArray(5, '\0'));
  code.append("\x04\xC9", 2);
  return code;
}

void WriteText(const QDir& folder, const QString& name, const QByteArray& text) {
  QFile file(folder.filePath(name));
  if (file.open(QIODevice::WriteOnly)) file.write(text);
}

QByteArray ReadText(const QDir& folder, const QString& name) {
  QFile file(folder.filePath(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The machine's own breakpoint holds 0, an address, from the start: it is the list's first row.
const QString MachineRow = QStringLiteral("Breakpoint (Shift+B) | $0000 |  | ");

struct Debugging : WindowUnderTest {
  explicit Debugging(const QByteArray& session = {}) {
    WriteCartridge(Folder(), QStringLiteral("count.gb"), CountingProgram());
    WriteText(Folder(), QStringLiteral("count.sym"), "00:0102 Loop\n00:0110 Bump\n00:C000 counter\n");
    if (!session.isEmpty()) WriteText(Folder(), QStringLiteral("count.tandra-debug"), session);
    StartFromList(QStringLiteral("count"));
    Window->Emulator().Halt();
    QTRY_VERIFY(!Host().ReadingLabels());
    // Opened after the load: what the session could not give waits for the window.
    QTest::keyClick(Window.get(), 'D');
    Window_ = Window->Debugger();
    QApplication::setActiveWindow(Window_);
    Window_->LowerPages()->setCurrentWidget(Window_->StopList());
  }
  EmulatorHost& Host() { return Window->Emulator(); }
  StopListView* List() { return Window_->StopList(); }
  QTreeWidget* Table() { return List()->Table(); }
  QString Cell(int row, int column) { return Table()->topLevelItem(row)->text(column); }
  // The rows as "kind | address | condition | hits".
  QStringList Rows() {
    QStringList rows;
    for (int row = 0; row < Table()->topLevelItemCount(); ++row) {
      rows << QStringLiteral("%1 | %2 | %3 | %4")
                  .arg(Cell(row, StopListView::KindColumn), Cell(row, StopListView::PlaceColumn),
                       Cell(row, StopListView::ConditionColumn), Cell(row, StopListView::HitsColumn));
    }
    return rows;
  }
  void Select(int row) { Table()->setCurrentItem(Table()->topLevelItem(row)); }
  // Fills the open box and presses OK.
  void Fill(int kindIndex, const QString& place, const QString& condition, int hits) {
    StopDialog* box = List()->Dialog();
    QVERIFY(box);
    box->Kind()->setCurrentIndex(kindIndex);
    box->Place()->setText(place);
    box->Condition()->setText(condition);
    box->HitCount()->setValue(hits);
    box->accept();
  }
  void RunUntilStopped() {
    Window->Emulator().Run();
    for (int i = 0; i < 20 && Window->FrameTimer().Enabled(); ++i) Window->FrameTimer().Tick();
  }
  DebuggerWindow* Window_ = nullptr;
};

}  // namespace

class StopListTest : public QObject {
  Q_OBJECT

 private slots:
  // The listing's margin, the Watch box and Shift+B each show up in the list; Delete on the
  // machine's breakpoint sets it to none.
  void EveryWayOfSettingAStopShowsInTheList() {
    Debugging t;
    DisassemblyView* listing = t.Window_->Listing();
    const int row = RowShownWhole(*listing, 0x110);
    QVERIFY(row >= 0);
    QTest::mouseClick(listing, Qt::LeftButton, {}, listing->MarginOf(row).center());
    QTest::keyClicks(t.Window_->WatchEntry(), QStringLiteral("counter"));
    QTest::keyClick(t.Window_->WatchEntry(), Qt::Key_Return);
    t.Boxes.Answers.push_back(QStringLiteral("$0102"));
    QTest::keyClick(t.Window.get(), 'B');
    t.Window_->Refresh(false);
    QCOMPARE(t.Rows(), (QStringList{QStringLiteral("Breakpoint (Shift+B) | $0102 |  | "),
                                    QStringLiteral("Breakpoint | $0110 |  | 0"),
                                    QStringLiteral("Change watch | $C000 |  | 0")}));
    t.Select(0);
    t.Window_->findChild<QPushButton*>(QStringLiteral("deleteStopButton"))->click();
    QCOMPARE(t.Host().BreakAddress(), -1);
    QCOMPARE(t.Table()->topLevelItemCount(), 2);
    // A second click in the margin clears the breakpoint from the list too.
    QTest::mouseClick(listing, Qt::LeftButton, {}, listing->MarginOf(RowShownWhole(*listing, 0x110)).center());
    QCOMPARE(t.Rows(), QStringList{QStringLiteral("Change watch | $C000 |  | 0")});
  }

  // A write watch with a condition, added through the box, stops before the store that makes
  // the access and names it; its hits count.
  void AWatchAddedThroughTheBoxStopsBeforeTheAccess() {
    Debugging t;
    t.Window_->findChild<QPushButton*>(QStringLiteral("addWatchButton"))->click();
    t.Fill(2, QStringLiteral("counter"), QStringLiteral("A == 7"), 0);
    QVERIFY(!t.List()->Dialog() || !t.List()->Dialog()->isVisible());
    QCOMPARE(t.Rows(), (QStringList{MachineRow, QStringLiteral("Write watch | counter | A == 7 | 0")}));
    t.RunUntilStopped();
    QCOMPARE(t.Host().State().PC, 0x103);
    QCOMPARE(t.Host().State().A, 7);
    QCOMPARE(t.Window_->Status()->text(), QStringLiteral("Watch C000 (counter) written by LD (counter),A at 0103, when A == 7"));
    QCOMPARE(t.Cell(1, StopListView::HitsColumn), QStringLiteral("1"));
  }

  // A breakpoint with a hit count stops at that hit; switched off, it does not stop at all.
  void HitCountAndSwitchingOff() {
    Debugging t;
    t.Window_->findChild<QPushButton*>(QStringLiteral("addBreakpointButton"))->click();
    t.Fill(0, QStringLiteral("Bump"), QString(), 3);
    t.RunUntilStopped();
    QCOMPARE(t.Host().State().PC, 0x110);
    QCOMPARE(t.Host().State().B, 2);
    QCOMPARE(t.Window_->Status()->text(), QStringLiteral("Breakpoint at 0110 (Bump), hit 3"));
    QCOMPARE(t.Cell(1, StopListView::HitsColumn), QStringLiteral("3 / 3"));

    t.Table()->topLevelItem(1)->setCheckState(StopListView::OnColumn, Qt::Unchecked);
    QVERIFY(!debug::AnyStops(t.Host().Debugger().Stops));
    t.Window->Emulator().Run();
    t.Window->FrameTimer().Tick();
    QVERIFY(t.Window->FrameTimer().Enabled());  // ran the frame to its end
  }

  // Reverse Continue stops where a run forward would have stopped, whatever the hits: the count is
  // the run's, not the point's, so its stop names no hit; the condition stays.
  void AReverseStopNamesNoHit() {
    Debugging t;
    t.Window_->findChild<QPushButton*>(QStringLiteral("addWatchButton"))->click();
    t.Fill(2, QStringLiteral("$C000..$C00F"), QStringLiteral("A > 0"), 3);
    t.RunUntilStopped();
    QCOMPARE(t.Host().State().A, 8);
    QCOMPARE(t.Window_->Status()->text(), QStringLiteral("Watch C000 (counter) written by LD (counter),A at 0103, hit 3, when A > 0"));
    QTest::keyClick(t.Window_, Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(t.Host().State().PC, 0x103);
    QCOMPARE(t.Host().State().A, 7);  // the write before
    QCOMPARE(t.Window_->Status()->text(), QStringLiteral("Watch C000 (counter) written by LD (counter),A at 0103, when A > 0"));
    QCOMPARE(t.Cell(1, StopListView::HitsColumn), QStringLiteral("3 / 3"));
  }

  // Ticking a row's box switches its stop where the row stands: the row stays, selected, for the
  // Delete that follows. Deleting the rows one after another leaves none behind, in the table and
  // on the screen: a row that went is not left drawn below those that stay.
  void TickingAndDeletingRowsLeavesNoGhost() {
    Debugging t;
    t.Window_->findChild<QPushButton*>(QStringLiteral("addWatchButton"))->click();
    t.Fill(2, QStringLiteral("counter"), QString(), 0);
    QCOMPARE(t.Rows(), (QStringList{MachineRow, QStringLiteral("Write watch | counter |  | 0")}));
    t.Window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.Window_));
    QPushButton* remove = t.Window_->findChild<QPushButton*>(QStringLiteral("deleteStopButton"));
    auto click = [&](int row, bool onTheBox) {
      QTreeWidgetItem* item = t.Table()->topLevelItem(row);
      const QRect r = t.Table()->visualItemRect(item);
      const int x = onTheBox ? t.Table()->header()->sectionViewportPosition(StopListView::OnColumn) + 12
                             : t.Table()->header()->sectionViewportPosition(StopListView::KindColumn) + 10;
      QTest::mouseClick(t.Table()->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
    };
    click(1, false);
    QTreeWidgetItem* watchRow = t.Table()->topLevelItem(1);
    QVERIFY(watchRow->isSelected());
    click(1, true);
    const uint32_t id = t.Host().Debugger().Stops.List.front().Id;
    QVERIFY(!debug::FindStop(t.Host().Debugger().Stops, id)->Settings.Enabled);
    QCOMPARE(t.Table()->topLevelItemCount(), 2);
    QVERIFY(t.Table()->topLevelItem(1)->isSelected());
    QVERIFY(remove->isEnabled());
    QCOMPARE(t.Table()->topLevelItem(1), watchRow);  // the same row, not one made again under the click
    QCOMPARE(watchRow->checkState(StopListView::OnColumn), Qt::Unchecked);
    // Ticked again from the list's side (the stop switched on elsewhere), the box follows.
    debug::EnableStop(t.Host().Debugger().Stops, id, true);
    t.List()->Show();
    QCOMPARE(watchRow->checkState(StopListView::OnColumn), Qt::Checked);
    debug::EnableStop(t.Host().Debugger().Stops, id, false);
    t.List()->Show();

    // Below the rows left, nothing is drawn: the viewport, as the window last painted it, is the
    // background alone there.
    const auto nothingDrawnBelow = [&](int rows) {
      QTest::qWait(50);
      const QImage window = t.Window_->screen()->grabWindow(t.Window_->winId()).toImage();
      QRect area(t.Table()->viewport()->mapTo(t.Window_, QPoint(0, 0)), t.Table()->viewport()->size());
      if (rows > 0) area.setTop(area.top() + t.Table()->visualItemRect(t.Table()->topLevelItem(rows - 1)).bottom() + 1);
      const QImage shown = window.copy(area);
      const QRgb background = shown.pixel(shown.width() - 1, shown.height() - 1);
      for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
          if (shown.pixel(x, y) != background) return QStringLiteral("drawn at %1,%2 below %3 rows").arg(x).arg(y).arg(rows);
        }
      }
      return QString();
    };
    // The machine's row first, then the watch's.
    click(0, false);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(t.Rows(), QStringList{QStringLiteral("Write watch | counter |  | 0")});
    QCOMPARE(t.Table()->model()->rowCount(), 1);
    QCOMPARE(nothingDrawnBelow(1), QString());
    click(0, false);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(t.Host().BreakAddress(), -1);
    QCOMPARE(t.Table()->topLevelItemCount(), 0);
    QCOMPARE(t.Table()->model()->rowCount(), 0);
    QCOMPARE(nothingDrawnBelow(0), QString());
  }

  // The box refuses what makes no stop, says why, and stays open; a double-click edits.
  void TheBoxSaysWhyAndADoubleClickEdits() {
    Debugging t;
    t.Window_->findChild<QPushButton*>(QStringLiteral("addBreakpointButton"))->click();
    t.Fill(0, QStringLiteral("Loop"), QStringLiteral("(A == 3"), 0);
    StopDialog* box = t.List()->Dialog();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->Problem()->text(), QStringLiteral("Condition: expected ')' after '(A == 3'"));
    t.Fill(0, QStringLiteral("Nowhere"), QString(), 0);
    QCOMPARE(box->Problem()->text(), QStringLiteral("Address: there is no label 'Nowhere'"));
    t.Fill(0, QStringLiteral("$0102..$0105"), QString(), 0);
    QCOMPARE(box->Problem()->text(), QStringLiteral("Address: a breakpoint takes one address, not a range"));
    t.Fill(0, QStringLiteral("Loop"), QStringLiteral("(A == 3)"), 0);
    QCOMPARE(t.Rows(), (QStringList{MachineRow, QStringLiteral("Breakpoint | Loop | (A == 3) | 0")}));

    QTreeWidgetItem* item = t.Table()->topLevelItem(1);
    t.Table()->setCurrentItem(item);
    emit t.Table()->itemDoubleClicked(item, StopListView::PlaceColumn);
    box = t.List()->Dialog();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Edit Breakpoint"));
    QCOMPARE(box->Place()->text(), QStringLiteral("Loop"));
    QCOMPARE(box->Condition()->text(), QStringLiteral("(A == 3)"));
    t.Fill(3, QStringLiteral("$C000..$C00F"), QString(), 2);
    QCOMPARE(t.Rows(), (QStringList{MachineRow, QStringLiteral("Access watch | $C000..$C00F |  | 0 / 2")}));
  }

  // A cartridge's session comes with it: the good lines as stops, the memory address, and the
  // first damaged line on the status line; loading another cartridge writes back what changed.
  void TheSessionFileComesAndGoesWithTheCartridge() {
    Debugging t("break on Bump hits 2\nbrake on Loop\nwrite off counter if A > 6\nread on Gone\nmemory counter\n");
    QCOMPARE(t.Rows(), (QStringList{MachineRow, QStringLiteral("Breakpoint | Bump |  | 0 / 2"),
                                    QStringLiteral("Write watch | counter | A > 6 | 0")}));
    QCOMPARE(t.Window_->Status()->text(),
             QStringLiteral("count.tandra-debug line 2: unknown word 'brake' (break, read, write, access, change or memory) "
                            "(and 1 more line passed over)"));
    QCOMPARE(t.Window_->Memory()->Typed(), QStringLiteral("counter"));
    QCOMPARE(t.Window_->Memory()->Start(), 0xC000);

    t.Table()->topLevelItem(2)->setCheckState(StopListView::OnColumn, Qt::Checked);
    WriteCartridge(t.Folder(), QStringLiteral("other.gb"), CountingProgram());
    t.StartFromList(QStringLiteral("other"));
    QTRY_VERIFY(!t.Host().ReadingLabels());
    // Only the line of the stop switched on is written anew; the lines it could not read stay.
    QCOMPARE(ReadText(t.Folder(), QStringLiteral("count.tandra-debug")),
             QByteArray("break on Bump hits 2\nbrake on Loop\nwrite on counter if A > 6\nread on Gone\nmemory counter\n"));
    QCOMPARE(t.Rows(), QStringList{MachineRow});  // the machine's breakpoint stays across loads
    // Nothing to keep, and no file there before: none is written.
    t.Window->close();
    QVERIFY(!QFile::exists(t.Folder().filePath(QStringLiteral("other.tandra-debug"))));
  }

  // Quitting writes the session; a file that could not be read is left as it is.
  void QuittingWritesTheSession() {
    Debugging t;
    DisassemblyView* listing = t.Window_->Listing();
    QTest::mouseClick(listing, Qt::LeftButton, {}, listing->MarginOf(RowShownWhole(*listing, 0x109)).center());
    t.Window->close();
    QCOMPARE(ReadText(t.Folder(), QStringLiteral("count.tandra-debug")).split('\n').mid(1).join('\n'),
             QByteArray("break on $0109\n"));
  }
};

TANDRA_WINDOW_TEST(StopListTest, "stop_list");
#include "stop_list_test.moc"
