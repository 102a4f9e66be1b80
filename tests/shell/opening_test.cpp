// A folder or cartridge named on the command line, or a cartridge file dropped on the window,
// opened in a real folder of cartridges: the program moves to that folder, and a cartridge
// starts exactly as the same choice in the list would start it, or is refused with the same
// message.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cstdio>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/overlay_image.h"
#include "shell/splash_box.h"
#include "shell/start_up.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

constexpr int NothingStarted = -1;
constexpr int FirstGame = 0x11;

// Cartridges and other things in folder/other, told apart by the byte at 0x0150; folder itself
// holds the game that runs before a drop.
void LayOut(const QDir& folder) {
  WriteCartridge(folder, "first.gb", LoopProgram(), 'F', FirstGame);
  QVERIFY(folder.mkpath("other/dir.gb"));
  const QDir other(folder.filePath("other"));
  WriteCartridge(other, "Next.GB", LcdOnProgram(), 'N', 0x22);
  WriteCartridge(other, "second.gb", LoopProgram(), 'S', 0x33);
  WriteCartridge(other, "super.sgb", LoopProgram(), 'U', 0x44);
  QFile empty(other.filePath("empty.gb"));
  QVERIFY(empty.open(QIODevice::WriteOnly));
  QFile text(other.filePath("readme.txt"));
  QVERIFY(text.open(QIODevice::WriteOnly));
  text.write("not a cartridge\n");
  QVERIFY(QFile::link(QStringLiteral("loop.gb"), folder.filePath("loop.gb")));
}

struct SeenOnOpening {
  bool LedOn;
  bool ListShown;
  bool TimerOn;
  int Marker;  // of the cartridge in the machine, NothingStarted before any start
  QString Folder;
  QStringList Messages;

  bool operator==(const SeenOnOpening&) const = default;
};

SeenOnOpening Look(const WindowUnderTest& t) {
  const Controls c(*t.Window);
  const Machine& m = t.Window->Emulator().State();
  QStringList messages;
  for (const ShownMessage& shown : t.Boxes.Messages) {
    if (shown.Title != QLatin1String("Tandra")) messages << "Title: " + shown.Title;
    messages << shown.Text;
  }
  return {!c.powerLed->isHidden(), !c.cartridgeList->isHidden(), t.Window->FrameTimer().Enabled(),
          m.RomBankCount == 0 ? NothingStarted : ReadMem(m, 0x0150), t.Folder().relativeFilePath(QDir::currentPath()),
          messages};
}

struct Dropped {
  bool Taken;     // the drag was accepted on entering the window
  bool Accepted;  // the drop itself was
  // What the window told the source to do with its files at each step: never to move them.
  QList<Qt::DropAction> Actions;
};

// Drags data in over the screen and drops it there, through the window as the window system
// delivers it, then lets the window act on the drop. The source offers to copy, move or link the
// files, as file managers do, and Shift is held, which proposes the move.
Dropped Drop(MainWindow& w, const QMimeData& data) {
  const QPointF over(100, 100);
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QWindow* window = w.windowHandle();
  QDragEnterEvent enter(over.toPoint(), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(window, &enter);
  if (!enter.isAccepted()) return {false, false, {}};
  QDragMoveEvent move(over.toPoint(), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(window, &move);
  QDropEvent drop(over, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(window, &drop);
  QCoreApplication::processEvents();
  return {true, drop.isAccepted(), {enter.dropAction(), move.dropAction(), drop.dropAction()}};
}

}  // namespace

namespace QTest {
template <>
char* toString(const SeenOnOpening& s) {
  return toString(QStringLiteral("led %1, list %2, timer %3, marker %4, folder \"%5\", boxes [%6]")
                      .arg(s.LedOn)
                      .arg(s.ListShown)
                      .arg(s.TimerOn)
                      .arg(s.Marker)
                      .arg(s.Folder, s.Messages.join(" | ")));
}
}  // namespace QTest

class OpeningTest : public QObject {
  Q_OBJECT

 private slots:
  void CommandLinePath_data() {
    QTest::addColumn<QString>("path");      // from the folder the program starts in
    QTest::addColumn<QString>("folder");    // where the program works then
    QTest::addColumn<QString>("listEntry"); // the same cartridge chosen in the list; "": none
    QTest::addColumn<int>("marker");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder") << "other" << "other" << "" << NothingStarted << "";
    QTest::newRow("a folder named like a cartridge") << "other/dir.gb" << "other/dir.gb" << "" << NothingStarted << "";
    QTest::newRow("a cartridge") << "other/second.gb" << "other" << "second" << 0x33 << "";
    QTest::newRow("a cartridge, upper-case suffix") << "other/Next.GB" << "other" << "Next" << 0x22 << "";
    QTest::newRow("a cartridge ending in .sgb") << "other/super.sgb" << "other" << "super" << 0x44 << "";
    QTest::newRow("a cartridge by a longer way") << "other/../other/./Next.GB" << "other" << "Next" << 0x22 << "";
    QTest::newRow("a cartridge that will not load") << "other/empty.gb" << "other" << "empty" << NothingStarted
                                                    << "Cannot load \"empty.gb\": the file is empty.";
    QTest::newRow("a missing cartridge") << "other/gone.gb" << "." << "" << NothingStarted
                                         << "Cannot open \"other/gone.gb\": there is no such file or folder.";
    QTest::newRow("a missing folder") << "nowhere" << "." << "" << NothingStarted
                                      << "Cannot open \"nowhere\": there is no such file or folder.";
    QTest::newRow("an empty path") << "" << "." << "" << NothingStarted
                                   << "Cannot open \"\": there is no such file or folder.";
    QTest::newRow("another kind of file")
        << "other/readme.txt" << "." << "" << NothingStarted
        << "Cannot open \"other/readme.txt\": it is neither a folder nor a cartridge file (*.gb, *.sgb).";
    QTest::newRow("a loop of symbolic links")
        << "loop.gb" << "." << "" << NothingStarted
        << "Cannot open \"loop.gb\": its path goes round a loop of symbolic links.";
    const QString tooLong = QString(300, QLatin1Char('x')) + ".gb";
    QTest::newRow("a name too long") << tooLong << "." << "" << NothingStarted
                                     << "Cannot open \"" + tooLong + "\": its path is longer than the system allows.";
    QTest::newRow("a file taken for a folder")
        << "first.gb/inside.gb" << "." << "" << NothingStarted
        << "Cannot open \"first.gb/inside.gb\": a part of its path that should be a folder is a file.";
  }

  void CommandLinePath() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, listEntry);
    QFETCH(int, marker);
    QFETCH(QString, message);
    const bool started = marker != NothingStarted;
    const QStringList messages = message.isEmpty() ? QStringList() : QStringList{message};

    WindowUnderTest t;
    LayOut(t.Folder());
    t.Window->Open(path);
    const SeenOnOpening seen = Look(t);
    QCOMPARE(seen, (SeenOnOpening{started, false, started, marker, folder, messages}));

    // The same cartridge chosen in the list of a window started in its folder ends the same way.
    if (!listEntry.isEmpty()) {
      WindowUnderTest chosen;
      LayOut(chosen.Folder());
      QVERIFY(QDir::setCurrent(chosen.Folder().filePath(folder)));
      chosen.StartFromList(listEntry);
      SeenOnOpening fromList = Look(chosen);
      // The list stays up when the load is refused, and showing it switched the power on.
      if (!started) fromList.LedOn = fromList.ListShown = false;
      QCOMPARE(fromList, seen);
    }

    // Whatever happened, the list now shows the folder the program works in.
    Controls(*t.Window).selectGameAction->trigger();
    QStringList expected;
    for (const QString& name : QDir(t.Folder().filePath(folder)).entryList(QDir::Files)) {
      if (CartridgeList::IsCartridgeName(name)) expected << CartridgeList::EntryText(name);
    }
    QStringList listed = t.ListedEntries();
    listed.sort(Qt::CaseInsensitive);
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(listed, expected);
  }

  // The refusal comes once the window is up and the splash box gone, and the window then works
  // as with no path.
  void StartUpOpensTheNamedPath() {
    QTemporaryDir scratch;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(scratch.path()));
    LayOut(QDir(scratch.path()));
    ScriptedDialogs boxes;
    SplashBox splash;
    MainWindow* shown = nullptr;
    bool windowUp = false;
    bool splashGone = false;
    boxes.WhileMessageOpen = [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWindow*>(top)) shown = main;
      }
      windowUp = shown && shown->isVisible();
      splashGone = !splash.isVisible();
    };
    std::unique_ptr<MainWindow> window = StartUp(splash, &boxes, QByteArray("gone.gb"));
    QCOMPARE(boxes.Messages.size(), size_t(1));
    QVERIFY(windowUp);
    QVERIFY(splashGone);
    QCOMPARE(shown, window.get());
    QCOMPARE(QDir::currentPath(), QDir(scratch.path()).canonicalPath());

    std::unique_ptr<MainWindow> playing = StartUp(splash, &boxes, QByteArray("other/second.gb"));
    QCOMPARE(boxes.Messages.size(), size_t(1));
    QVERIFY(playing->FrameTimer().Enabled());
    QCOMPARE(ReadMem(playing->Emulator().State(), 0x0150), 0x33);
    playing.reset();
    window.reset();
    QDir::setCurrent(previous);
  }

  void DropOnTheWindow_data() {
    QTest::addColumn<QStringList>("dropped");  // paths from the start folder, or URLs
    QTest::addColumn<bool>("listShown");       // the list was up when the files came
    QTest::addColumn<int>("marker");           // of the game running afterwards
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    const QString refusal = QStringLiteral("Only a single cartridge file (*.gb, *.sgb) can be dropped here.");
    QTest::newRow("a cartridge, upper-case suffix") << QStringList{"other/Next.GB"} << false << 0x22 << "other" << "";
    QTest::newRow("a cartridge ending in .sgb") << QStringList{"other/super.sgb"} << false << 0x44 << "other" << "";
    QTest::newRow("a cartridge onto the list") << QStringList{"other/second.gb"} << true << 0x33 << "other" << "";
    QTest::newRow("two cartridges") << QStringList{"other/Next.GB", "other/second.gb"} << false << FirstGame << "."
                                    << refusal;
    QTest::newRow("two onto the list") << QStringList{"other/Next.GB", "first.gb"} << true << FirstGame << "."
                                       << refusal;
    QTest::newRow("another kind of file") << QStringList{"other/readme.txt"} << false << FirstGame << "." << refusal;
    QTest::newRow("a folder named like a cartridge") << QStringList{"other/dir.gb"} << false << FirstGame << "."
                                                     << refusal;
    QTest::newRow("a file elsewhere") << QStringList{"https://example.org/game.gb"} << false << FirstGame << "."
                                      << refusal;
    QTest::newRow("a cartridge that will not load") << QStringList{"other/empty.gb"} << false << FirstGame << "other"
                                                    << "Cannot load \"empty.gb\": the file is empty.";
    QTest::newRow("one that will not load onto the list") << QStringList{"other/empty.gb"} << true << FirstGame
                                                          << "other" << "Cannot load \"empty.gb\": the file is empty.";
  }

  // A running game is replaced only by a cartridge that loads; a refused drop changes nothing
  // but the folder a refused load moved to, and the game waits while the box is open.
  void DropOnTheWindow() {
    QFETCH(QStringList, dropped);
    QFETCH(bool, listShown);
    QFETCH(int, marker);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    const bool replaced = marker != FirstGame;

    WindowUnderTest t;
    LayOut(t.Folder());
    t.StartFromList(QStringLiteral("first"));
    if (listShown) Controls(*t.Window).selectGameAction->trigger();
    const auto banksBefore = t.Window->Emulator().State().RomBanks;
    // Whether the game ran on behind each box, noted while the box is open.
    QList<bool> runningInBoxes;
    t.Boxes.WhileMessageOpen = [&] { runningInBoxes << t.Window->FrameTimer().Enabled(); };

    QList<QUrl> urls;
    for (const QString& file : dropped) {
      urls << (file.contains("://") ? QUrl(file) : QUrl::fromLocalFile(t.Folder().absoluteFilePath(file)));
    }
    QMimeData data;
    data.setUrls(urls);
    const Dropped outcome = Drop(*t.Window, data);
    QVERIFY(outcome.Taken);
    QCOMPARE(outcome.Accepted, replaced || !message.startsWith("Only"));
    QCOMPARE(outcome.Actions, QList<Qt::DropAction>(3, Qt::CopyAction));

    const QStringList messages = message.isEmpty() ? QStringList() : QStringList{message};
    const bool listStays = listShown && !replaced;
    QCOMPARE(Look(t), (SeenOnOpening{true, listStays, !listStays, marker, folder, messages}));
    QCOMPARE(runningInBoxes, QList<bool>(messages.size(), false));
    if (!replaced) QVERIFY(t.Window->Emulator().State().RomBanks == banksBefore);
    if (listStays) {
      const QStringList listedThere = folder == "." ? QStringList{"first"} : QStringList{"empty", "Next", "second", "super"};
      QCOMPARE(t.ListedEntries(), listedThere);
    }
  }

  // A cartridge whose name is not valid UTF-8 is listed, opened and dropped by its bytes, and
  // shown with replacement characters.
  void NamesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArray>("name");  // in folder "odd"
    QTest::addColumn<QString>("how");
    for (const char* how : {"list", "command line", "drop"}) {
      QTest::addRow("0xFF, %s", how) << QByteArray("\xff.gb") << QString(how);
      QTest::addRow("Latin-1 accent, %s", how) << QByteArray("caf\xe9.gb") << QString(how);
    }
  }
  void NamesThatAreNotUtf8() {
    QFETCH(QByteArray, name);
    QFETCH(QString, how);
    WindowUnderTest t;
    QVERIFY(t.Folder().mkpath("odd"));
    WriteCartridge(QDir(t.Folder().filePath("odd")), "plain.gb", LoopProgram(), 'O', 0x44);
    const QByteArray folder = QFile::encodeName(t.Folder().filePath("odd"));
    const QByteArray path = folder + '/' + name;
    QCOMPARE(::rename((folder + "/plain.gb").constData(), path.constData()), 0);

    if (how == "list") {
      QVERIFY(QDir::setCurrent(t.Folder().filePath("odd")));
      const QString shown = CartridgeList::EntryText(QFile::decodeName(name));
      QVERIFY(shown.contains(QChar::ReplacementCharacter));
      Controls(*t.Window).selectGameAction->trigger();
      QCOMPARE(t.ListedEntries(), QStringList{shown});
      t.StartFromList(shown);
    } else if (how == "command line") {
      t.Window->Open(QByteArray("odd/") + name);
    } else {
      QMimeData data;
      data.setData("text/uri-list", "file://" + path.toPercentEncoding("/") + "\r\n");
      QVERIFY(Drop(*t.Window, data).Accepted);
    }
    QCOMPARE(Look(t), (SeenOnOpening{true, false, true, 0x44, "odd", {}}));
  }

  // A drag that carries no files is not taken at all.
  void DragWithoutFiles() {
    WindowUnderTest t;
    QMimeData data;
    data.setText(QStringLiteral("first.gb"));
    QCOMPARE(Drop(*t.Window, data).Taken, false);
    QVERIFY(t.Boxes.Messages.empty());
  }
};

TANDRA_WINDOW_TEST(OpeningTest, "opening");
#include "opening_test.moc"
