// The cartridge list: its states, the order of a start, and the names and failures it handles.

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell/screen_view.h"
#include "shell_test_support.h"
#include "video/frame_buffer.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

struct Seen {
  bool LedOn;
  bool ListShown;
  bool TimerOn;
};

Seen Look(const MainWindow& w) {
  const Controls c(w);
  return {!c.powerLed->isHidden(), !c.cartridgeList->isHidden(), w.FrameTimer().Enabled()};
}

void ExpectState(const MainWindow& w, Seen expected, const char* step) {
  const Controls c(w);
  const Seen seen = Look(w);
  QVERIFY2(seen.LedOn == expected.LedOn, step);
  QVERIFY2(seen.ListShown == expected.ListShown, step);
  QVERIFY2(!c.listCaption->isHidden() == expected.ListShown, step);
  QVERIFY2(seen.TimerOn == expected.TimerOn, step);
}

bool ScreenBlank(const MainWindow& w) { return AllPixels(Controls(w).screenView->Picture(), ScreenView::Background); }

}  // namespace

class CartridgeSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  // Power off, choosing, running, paused, resumed, reset, power off and back, as one session.
  void StateTable() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram());

    ExpectState(w, {false, false, false}, "after start-up");

    QTest::mouseClick(c.namePlate, Qt::LeftButton);
    ExpectState(w, {true, true, false}, "name plate from power off");
    QCOMPARE(t.ListedEntries(), QStringList{"lcd"});
    QVERIFY(c.cartridgeList->hasFocus());
    QCOMPARE(c.cartridgeList->SelectedFileName(), QByteArray("lcd.gb"));  // the first entry, for Enter

    QTest::mouseClick(c.namePlate, Qt::LeftButton);
    ExpectState(w, {false, false, false}, "name plate again, nothing loaded: power off");

    c.selectGameAction->trigger();
    ExpectState(w, {true, true, false}, "Select Game");

    t.StartFromList("lcd");
    ExpectState(w, {true, false, true}, "started");
    QCOMPARE(m.PC, 0x0100);

    w.FrameTimer().Tick();
    QCOMPARE(c.screenView->Picture().pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);  // LCD on, colour 0
    QCOMPARE(m.PC, 0x0104);

    QTest::mouseClick(c.namePlate, Qt::LeftButton);
    ExpectState(w, {true, true, false}, "name plate while running: paused behind the list");
    QVERIFY(ScreenBlank(w));
    QCOMPARE(m.PC, 0x0104);  // paused, not reset

    m.A = 0x55;
    c.resetAction->trigger();
    ExpectState(w, {true, true, false}, "reset while choosing changes no window state");
    QCOMPARE(m.PC, 0x0100);
    QCOMPARE(m.A, 0x01);
    QCOMPARE(int(m.RomBank), 1);

    QTest::mouseClick(c.namePlate, Qt::LeftButton);
    ExpectState(w, {true, false, true}, "name plate with a cartridge: resumed");
    QCOMPARE(m.PC, 0x0100);

    QTest::mouseClick(c.powerSwitch, Qt::LeftButton);
    ExpectState(w, {false, false, false}, "power switch while running");
    QVERIFY(ScreenBlank(w));
    QVERIFY(w.isVisible());

    QTest::mouseClick(c.namePlate, Qt::LeftButton);
    ExpectState(w, {true, true, false}, "name plate after power off");
    QTest::mouseClick(c.namePlate, Qt::LeftButton);
    ExpectState(w, {true, false, true}, "the cartridge is still loaded, so it resumes");

    WriteCartridge(t.Folder(), "other.gb", LoopProgram());
    c.selectGameAction->trigger();
    ExpectState(w, {true, true, false}, "Select Game while running");
    QCOMPARE(t.ListedEntries().size(), 2);
    c.selectGameAction->trigger();
    QCOMPARE(t.ListedEntries().size(), 2);  // filled again, not appended
  }

  // At the moment the timer starts, everything else of a start has happened; a second start
  // replaces the first cartridge entirely.
  void StartOrder() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "lcd.gb", LcdOnProgram(), 'T', 0x11);
    WriteCartridge(t.Folder(), "loop.gb", LoopProgram(), 'L', 0x22);

    t.StartFromList("lcd");
    w.FrameTimer().Tick();
    const auto& drawn = w.Emulator().Frame()->Pixels;
    QVERIFY(std::any_of(drawn.begin(), drawn.end(), [](uint32_t p) { return p != 0; }));
    m.RomBank = 5;
    m.Ram[0xC000 - 0x8000] = 0x77;

    bool checked = false;
    connect(&w.FrameTimer(), &FramePacer::Started, this, [&] {
      checked = true;
      QVERIFY(c.cartridgeList->isHidden());
      QVERIFY(c.listCaption->isHidden());
      QVERIFY(ScreenBlank(w));
      const FrameBuffer* fresh = w.Emulator().Frame();
      QVERIFY(fresh != nullptr);
      QVERIFY(std::all_of(fresh->Pixels.begin(), fresh->Pixels.end(), [](uint32_t p) { return p == 0; }));
      QCOMPARE(int(m.RomBank), 1);
      QCOMPARE(m.PC, 0x0100);
      QCOMPARE(m.SP, 0xFFFE);
      QCOMPARE(ReadMem(m, 0x0150), 0x22);  // the new cartridge's banks
      QCOMPARE(m.Ram[0xC000 - 0x8000], 0x77);  // memory survives a start
    });
    t.StartFromList("loop");
    QVERIFY(checked);
    QVERIFY(w.FrameTimer().Enabled());
  }

  // Names are cut at the final ".gb" or ".sgb" only, in any letter case; a start opens the
  // listed file.
  void ListsAndOpensExactFileNames() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    const QDir folder = t.Folder();
    WriteCartridge(folder, "my.game.gb", LoopProgram(), 'T', 0x31);
    WriteCartridge(folder, "my.gb", LoopProgram(), 'T', 0x32);
    WriteCartridge(folder, "GAME.GB", LoopProgram(), 'T', 0x33);
    WriteCartridge(folder, "two words.Gb", LoopProgram(), 'T', 0x34);
    WriteCartridge(folder, QString::fromUtf8("Jörmungandr ünd Ça.gb"), LoopProgram(), 'T', 0x35);
    WriteCartridge(folder, "super.SGB", LoopProgram(), 'T', 0x36);
    WriteCartridge(folder, ".hidden.gb", LoopProgram());
    WriteCartridge(folder, ".sgb", LoopProgram());
    WriteCartridge(folder, "notes.gbx", LoopProgram());
    QVERIFY(folder.mkdir("folder.gb"));

    c.selectGameAction->trigger();
    QCOMPARE(t.ListedEntries(), (QStringList{"GAME", QString::fromUtf8("Jörmungandr ünd Ça"), "my", "my.game", "super", "two words"}));

    const struct {
      QString Entry;
      int Marker;
    } starts[] = {{"my.game", 0x31}, {"my", 0x32}, {"GAME", 0x33}, {"two words", 0x34},
                  {QString::fromUtf8("Jörmungandr ünd Ça"), 0x35}, {"super", 0x36}};
    for (const auto& start : starts) {
      t.StartFromList(start.Entry);
      QVERIFY2(w.FrameTimer().Enabled(), qPrintable(start.Entry));
      QCOMPARE(ReadMem(w.Emulator().State(), 0x0150), start.Marker);
    }
    QVERIFY(t.Boxes.Messages.empty());
  }

  // Entries come in name order whatever order the folder gives them: letter case ignored, then
  // the exact file name, so that files differing only in case keep one order.
  void ListIsInNameOrder() {
    const struct {
      QStringList Written;  // in this order, neither sorted nor reversed
      QStringList Listed;   // the file names behind the entries, top to bottom
    } folders[] = {
        {{"b.gb", "Demo2.gb", "a.gb", "demo.gb", "C.gb"}, {"a.gb", "b.gb", "C.gb", "demo.gb", "Demo2.gb"}},
        {{"demo.gb", "DEMO.gb", "demo.GB", "Demo.gb"}, {"DEMO.gb", "Demo.gb", "demo.GB", "demo.gb"}},
        {{"my2.gb", "My.gb", "my.game.gb", "MY1.GB"}, {"My.gb", "my.game.gb", "MY1.GB", "my2.gb"}},
    };
    for (const auto& folder : folders) {
      QTemporaryDir scratch;
      for (const QString& name : folder.Written) WriteCartridge(QDir(scratch.path()), name, LoopProgram());
      CartridgeList list(nullptr);
      list.Fill(QFile::encodeName(scratch.path()).toStdString());
      QStringList listed;
      for (int row = 0; row < list.count(); ++row) listed << list.item(row)->data(Qt::UserRole).toString();
      QCOMPARE(listed, folder.Listed);
    }
  }

  // An empty list names the folder it lists and the ways a cartridge gets in, and draws that in
  // its place; a list with entries shows only them.
  void EmptyListSaysWhereAndHow() {
    WindowUnderTest t;
    const Controls c(*t.Window);
    c.selectGameAction->trigger();
    QCOMPARE(c.cartridgeList->count(), 0);
    const QString text = c.cartridgeList->EmptyText();
    QVERIFY2(text.contains(QDir::toNativeSeparators(t.Folder().absolutePath())), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Drop one on the window")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("start tandra with a folder")), qPrintable(text));
    // The text is drawn: the empty list is not its bare background.
    const QImage picture = c.cartridgeList->viewport()->grab().toImage();
    QVERIFY(!AllPixels(picture, c.cartridgeList->palette().color(QPalette::Base).rgb()));

    WriteCartridge(t.Folder(), "one.gb", LoopProgram());
    c.selectGameAction->trigger();  // hides the list
    c.selectGameAction->trigger();  // shows it again, filled anew
    QCOMPARE(t.ListedEntries(), QStringList{"one"});
    QVERIFY(c.cartridgeList->EmptyText().isEmpty());
  }

  // Enter or a double-click with no entry selected (the first one, selected when the list opens,
  // unselected again with Ctrl and a click) does nothing at all.
  void StartWithNothingSelectedDoesNothing() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    WriteCartridge(t.Folder(), "loop.gb", LoopProgram());
    c.selectGameAction->trigger();
    QTest::mouseClick(c.cartridgeList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      c.cartridgeList->visualItemRect(c.cartridgeList->item(0)).center());
    QVERIFY(c.cartridgeList->SelectedFileName().isEmpty());
    QTest::keyClick(c.cartridgeList, Qt::Key_Return);
    QTest::mouseDClick(c.cartridgeList->viewport(), Qt::LeftButton, {}, QPoint(80, 110));
    ExpectState(w, {true, true, false}, "nothing selected");
    QCOMPARE(w.Emulator().State().RomBankCount, 0);
    QVERIFY(t.Boxes.Messages.empty());

    // An empty folder: the caption and an empty list.
    QFile::remove(t.Folder().filePath("loop.gb"));
    c.selectGameAction->trigger();
    QCOMPARE(c.cartridgeList->count(), 0);
    QTest::keyClick(c.cartridgeList, Qt::Key_Return);
    ExpectState(w, {true, true, false}, "empty list");
  }

  // A file that vanished after listing, one too large to be a cartridge, one with no bytes: one
  // message box titled Tandra naming the file and the reason; list, timer and machine as they were.
  void LoadFailureLeavesEverything() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const Controls c(w);
    Machine& m = w.Emulator().State();
    WriteCartridge(t.Folder(), "good.gb", LoopProgram(), 'G', 0x44);
    t.StartFromList("good");
    w.FrameTimer().Tick();

    WriteCartridge(t.Folder(), "gone.gb", LoopProgram());
    QFile big(t.Folder().filePath("big.gb"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(8 * 1024 * 1024 + 1));
    big.close();
    QFile empty(t.Folder().filePath("empty.gb"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    c.selectGameAction->trigger();
    QVERIFY(QFile::remove(t.Folder().filePath("gone.gb")));
    const Machine before = m;

    for (const char* entry : {"gone", "big", "empty"}) {
      const size_t messages = t.Boxes.Messages.size();
      const QList<QListWidgetItem*> found = c.cartridgeList->findItems(entry, Qt::MatchExactly);
      QCOMPARE(found.size(), 1);
      c.cartridgeList->setCurrentItem(found.front());
      QTest::keyClick(c.cartridgeList, Qt::Key_Return);

      QCOMPARE(t.Boxes.Messages.size(), messages + 1);
      QCOMPARE(t.Boxes.Messages.back().Title, QString("Tandra"));
      QVERIFY2(t.Boxes.Messages.back().Text.contains(QString(entry) + ".gb"), entry);
      ExpectState(w, {true, true, false}, entry);
      QVERIFY(m.RomBanks == before.RomBanks);
      QCOMPARE(m.PC, before.PC);
      QCOMPARE(m.SP, before.SP);
      QCOMPARE(int(m.RomBank), int(before.RomBank));
      QVERIFY(m.Ram == before.Ram);
    }
    // The reasons differ: one file is missing, one too large, one empty.
    QVERIFY(t.Boxes.Messages[0].Text != t.Boxes.Messages[1].Text);
    QVERIFY(t.Boxes.Messages[2].Text.contains("empty"));

    QTest::mouseClick(c.namePlate, Qt::LeftButton);  // the previous game resumes
    QVERIFY(w.FrameTimer().Enabled());
    QCOMPARE(ReadMem(m, 0x0150), 0x44);
  }
};

TANDRA_WINDOW_TEST(CartridgeSelectionTest, "cartridge_selection");
#include "cartridge_selection_test.moc"
