// The labels of a cartridge's .sym file, read beside the running game: the game starts before
// they are read, they reach the debugger and the break address box once they are, a later load
// wins over an earlier one still being read, and the debugger's status line speaks of the
// cartridge loaded last only.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "debug/symbols.h"
#include "shell/debugger_window.h"
#include "shell/emulator_host.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

enum class LabelFile { None, Good, Folder };

// name.gb beside name.sym of the kind asked for; the good file names 0x0102 "Loop".
void Lay(const QDir& folder, const QString& name, LabelFile labels) {
  WriteCartridge(folder, name + ".gb", LoopProgram());
  const QString sym = folder.filePath(name + ".sym");
  if (labels == LabelFile::Folder) QVERIFY(folder.mkpath(name + ".sym"));
  if (labels == LabelFile::Good) {
    QFile file(sym);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("00:0102 Loop\n");
  }
}

bool HasLoop(EmulatorHost& host) { return debug::FindSymbol(host.Debugger().Symbols, "Loop").has_value(); }

}  // namespace

Q_DECLARE_METATYPE(LabelFile)

class LabelsTest : public QObject {
  Q_OBJECT

 private slots:
  // The load returns with the game running and no labels yet; they come with the event loop.
  void GameStartsBeforeTheLabels() {
    WindowUnderTest t;
    Lay(t.Folder(), "good", LabelFile::Good);
    t.StartFromList(QStringLiteral("good"));
    EmulatorHost& host = t.Window->Emulator();
    QVERIFY(t.Window->FrameTimer().Enabled());
    QCOMPARE(host.Debugger().Symbols.Size(), size_t(0));
    QTRY_VERIFY(!host.ReadingLabels());
    QVERIFY(HasLoop(host));
    QVERIFY(host.SetBreakAddress(QStringLiteral("Loop")));
    QCOMPARE(host.BreakAddress(), 0x0102);
  }

  // Two loads one after the other: the labels are those of the second, whichever read ends first.
  void TheLastLoadsLabelsWin_data() {
    QTest::addColumn<LabelFile>("first");
    QTest::addColumn<LabelFile>("second");
    QTest::newRow("labels, then none") << LabelFile::Good << LabelFile::None;
    QTest::newRow("labels, then a folder") << LabelFile::Good << LabelFile::Folder;
    QTest::newRow("none, then labels") << LabelFile::None << LabelFile::Good;
    QTest::newRow("labels twice") << LabelFile::Good << LabelFile::Good;
  }
  void TheLastLoadsLabelsWin() {
    QFETCH(LabelFile, first);
    QFETCH(LabelFile, second);
    WindowUnderTest t;
    Lay(t.Folder(), "first", first);
    Lay(t.Folder(), "second", second);
    EmulatorHost& host = t.Window->Emulator();
    QVERIFY(host.LoadCartridge(QStringLiteral("first.gb")).Ok());
    QVERIFY(host.LoadCartridge(QStringLiteral("second.gb")).Ok());
    QTRY_VERIFY(!host.ReadingLabels());
    QCOMPARE(HasLoop(host), second == LabelFile::Good);
  }

  // With the debugger open, a label file that cannot be read is named on the status line until
  // the next load, whatever that load's labels are.
  void StatusLineSpeaksOfTheLastLoad_data() {
    QTest::addColumn<LabelFile>("next");
    QTest::newRow("labels") << LabelFile::Good;
    QTest::newRow("no label file") << LabelFile::None;
    QTest::newRow("a folder again") << LabelFile::Folder;
  }
  void StatusLineSpeaksOfTheLastLoad() {
    QFETCH(LabelFile, next);
    WindowUnderTest t;
    Lay(t.Folder(), "broken", LabelFile::Folder);
    Lay(t.Folder(), "next", next);
    QTest::keyClick(t.Window.get(), 'D');
    DebuggerWindow* debugger = t.Window->Debugger();
    QVERIFY(debugger && debugger->isVisible());
    EmulatorHost& host = t.Window->Emulator();

    QVERIFY(host.LoadCartridge(QStringLiteral("broken.gb")).Ok());
    QTRY_VERIFY(!host.ReadingLabels());
    const QString folderMessage = QStringLiteral("the symbol file '%1' is a folder");
    QCOMPARE(debugger->Status()->text(), folderMessage.arg("broken.sym"));

    QVERIFY(host.LoadCartridge(QStringLiteral("next.gb")).Ok());
    QTRY_VERIFY(!host.ReadingLabels());
    // A load that reads its labels says where it left the machine, not the earlier trouble.
    const QString status = debugger->Status()->text();
    if (next == LabelFile::Folder) {
      QCOMPARE(status, folderMessage.arg("next.sym"));
    } else {
      QVERIFY2(status.startsWith(QStringLiteral("Loaded, at ")), qPrintable(status));
    }
    QCOMPARE(HasLoop(host), next == LabelFile::Good);
  }
};

TANDRA_WINDOW_TEST(LabelsTest, "labels");
#include "labels_test.moc"
