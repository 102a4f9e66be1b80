// The right-button menu's Recent cartridges and Open...: the last cartridges started, the latest
// first, kept in the settings and started again from the menu; and the desktop's file dialog,
// whose choice starts as a choice in the list would.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/cartridge_list.h"
#include "shell/dialogs.h"
#include "shell/emulator_host.h"
#include "shell/settings.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

struct Entry {
  QString Text;
  bool Enabled;
  QByteArray Path;

  bool operator==(const Entry&) const = default;
};

QMenu* RecentMenu(const MainWindow& w) { return w.findChild<QMenu*>("recentMenu"); }

// The Recent menu's entries as it shows them when it opens, Clear Recent and the separator left out.
QList<Entry> Entries(const MainWindow& w) {
  QMenu* menu = RecentMenu(w);
  emit menu->aboutToShow();
  QList<Entry> entries;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || action->objectName() == QLatin1String("clearRecentAction")) continue;
    entries.push_back({action->text(), action->isEnabled(), action->data().toByteArray()});
  }
  return entries;
}

QAction* EntryFor(const MainWindow& w, const QByteArray& path) {
  QMenu* menu = RecentMenu(w);
  emit menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    if (action->data().toByteArray() == path) return action;
  }
  return nullptr;
}

QAction* ClearRecent(const MainWindow& w) {
  emit RecentMenu(w)->aboutToShow();
  return w.findChild<QAction*>("clearRecentAction");
}

const Entry NoEntry{QStringLiteral("No recent cartridges"), false, {}};

QByteArray PathIn(const QDir& folder, const QString& fileName) { return QFile::encodeName(folder.absoluteFilePath(fileName)); }

// The entry's text: its number, the file's name and its folder.
QString EntryText(int number, const QDir& folder, const QString& fileName) {
  return QStringLiteral("&%1 %2  (%3)").arg(number).arg(fileName, folder.absolutePath());
}

int RunningMarker(MainWindow& w) {
  const Machine& m = w.Emulator().State();
  return m.RomBankCount == 0 ? -1 : ReadMem(m, 0x0150);
}

}  // namespace

class RecentTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // After starts from the list, the menu names the cartridges the latest first, each once, eight
  // at most, both endings among them; a file that is gone is shown but cannot be chosen; an entry
  // starts its cartridge again and comes first; Clear Recent empties the list.
  void EntriesFollowTheStarts() {
    QTemporaryDir scratch;
    Settings settings(scratch.filePath("tandra.conf"));
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    w.UseSettings(&settings);
    QCOMPARE(Entries(w), QList<Entry>{NoEntry});
    QVERIFY(!ClearRecent(w)->isEnabled());

    for (int i = 1; i <= 9; ++i) WriteCartridge(t.Folder(), QStringLiteral("game%1.gb").arg(i), LoopProgram(), 'G', i);
    WriteCartridge(t.Folder(), QStringLiteral("super.sgb"), LoopProgram(), 'S', 0x50);
    for (int i = 1; i <= 9; ++i) t.StartFromList(QStringLiteral("game%1").arg(i));
    t.StartFromList(QStringLiteral("super"));
    t.StartFromList(QStringLiteral("game4"));

    const QStringList latestFirst{"game4.gb", "super.sgb", "game9.gb", "game8.gb", "game7.gb", "game6.gb", "game5.gb", "game3.gb"};
    QList<Entry> expected;
    for (int i = 0; i < latestFirst.size(); ++i) {
      expected.push_back({EntryText(i + 1, t.Folder(), latestFirst[i]), true, PathIn(t.Folder(), latestFirst[i])});
    }
    QCOMPARE(Entries(w), expected);
    QList<QByteArray> stored;
    for (const Entry& entry : expected) stored << entry.Path;
    QCOMPARE(settings.RecentCartridges(), stored);

    QVERIFY(QFile::remove(t.Folder().filePath("game8.gb")));
    expected[3].Enabled = false;
    QCOMPARE(Entries(w), expected);

    EntryFor(w, PathIn(t.Folder(), "game6.gb"))->trigger();
    QCOMPARE(RunningMarker(w), 6);
    QVERIFY(w.FrameTimer().Enabled());
    QCOMPARE(Entries(w).front().Path, PathIn(t.Folder(), "game6.gb"));
    QCOMPARE(Entries(w).size(), 8);
    QVERIFY(t.Boxes.Messages.empty());

    ClearRecent(w)->trigger();
    QCOMPARE(Entries(w), QList<Entry>{NoEntry});
    QCOMPARE(settings.RecentCartridges(), QList<QByteArray>());
  }

  // Without a settings store the list lasts as long as the window.
  void WithoutSettings() {
    WindowUnderTest t;
    WriteCartridge(t.Folder(), "one.gb", LoopProgram(), 'O', 1);
    t.StartFromList("one");
    QCOMPARE(Entries(*t.Window), (QList<Entry>{{EntryText(1, t.Folder(), "one.gb"), true, PathIn(t.Folder(), "one.gb")}}));
  }

  // The entries of the last session come back with the settings; a damaged or foreign value gives
  // no entry, and only the good entries of a list are kept.
  void KeptInTheSettings_data() {
    QTest::addColumn<QByteArray>("file");  // @FOLDER@: a folder holding a.gb and b.sgb
    QTest::addColumn<QStringList>("shown");  // the file names of the entries, in order
    QTest::newRow("good") << QByteArray("[General]\nrecentCartridges=@FOLDER@/b.sgb, @FOLDER@/a.gb\n")
                          << QStringList{"b.sgb", "a.gb"};
    QTest::newRow("one entry") << QByteArray("[General]\nrecentCartridges=@FOLDER@/a.gb\n") << QStringList{"a.gb"};
    QTest::newRow("mixed with bad ones")
        << QByteArray("[General]\nrecentCartridges=relative.gb, @FOLDER@/a.gb, @FOLDER@/notes.txt, @Point(1 2), "
                      "@FOLDER@/./a.gb, @FOLDER@/b.sgb\n")
        << QStringList{"a.gb", "b.sgb"};
    QTest::newRow("a point") << QByteArray("[General]\nrecentCartridges=@Point(1 2)\n") << QStringList{};
    QTest::newRow("a number") << QByteArray("[General]\nrecentCartridges=42\n") << QStringList{};
    QTest::newRow("damaged bytes") << QByteArray("[General]\nrecentCartridges=@ByteArray(\xff\xfe\n") << QStringList{};
  }
  void KeptInTheSettings() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shown);
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    WriteCartridge(folder, "a.gb", LoopProgram(), 'A', 0x0A);
    WriteCartridge(folder, "b.sgb", LoopProgram(), 'B', 0x0B);
    const QString path = scratch.filePath("tandra.conf");
    {
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(file.replace("@FOLDER@", QFile::encodeName(folder.absolutePath())));
    }
    Settings settings(path);
    WindowUnderTest t;
    t.Window->UseSettings(&settings);
    QList<Entry> expected;
    for (int i = 0; i < shown.size(); ++i) expected.push_back({EntryText(i + 1, folder, shown[i]), true, PathIn(folder, shown[i])});
    if (expected.isEmpty()) expected.push_back(NoEntry);
    QCOMPARE(Entries(*t.Window), expected);
  }

  // A name that is not valid UTF-8 is kept as its bytes, shown with a replacement character, and
  // its entry starts exactly that file, in this session and the next.
  void NamesKeptAsBytes() {
    QTemporaryDir scratch;
    const QString settingsPath = scratch.filePath("tandra.conf");
    const QByteArray name("caf\xe9.gb");
    QByteArray path;
    {
      Settings settings(settingsPath);
      WindowUnderTest t;
      t.Window->UseSettings(&settings);
      WriteCartridge(t.Folder(), "plain.gb", LoopProgram(), 'C', 0x0C);
      path = QFile::encodeName(t.Folder().absolutePath()) + '/' + name;
      QCOMPARE(::rename(QFile::encodeName(t.Folder().filePath("plain.gb")).constData(), path.constData()), 0);
      t.StartFromList(CartridgeList::EntryText(QFile::decodeName(name)));
      QVERIFY(settings.Sync());
      const QList<Entry> entries = Entries(*t.Window);
      QCOMPARE(entries.size(), 1);
      QCOMPARE(entries[0].Path, path);
      QVERIFY(entries[0].Text.contains(QChar::ReplacementCharacter));
    }
    Settings settings(settingsPath);
    QCOMPARE(settings.RecentCartridges(), QList<QByteArray>{path});
    WindowUnderTest t;
    t.Window->UseSettings(&settings);
    EntryFor(*t.Window, path)->trigger();
    QCOMPARE(RunningMarker(*t.Window), 0x0C);
    QVERIFY(t.Boxes.Messages.empty());
  }

  // Open... shows the file dialog in the current folder, the game waiting meanwhile; the chosen
  // cartridge starts as a choice in the list would, its folder becomes the list's and it comes
  // first among the recent ones; a cancel leaves the game running as it was.
  void OpenShowsTheFileDialog() {
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    WriteCartridge(t.Folder(), "here.gb", LoopProgram(), 'H', 0x21);
    QVERIFY(t.Folder().mkpath("far"));
    const QDir far(t.Folder().filePath("far"));
    WriteCartridge(far, "there.sgb", LoopProgram(), 'T', 0x22);
    WriteCartridge(far, "also.gb", LoopProgram(), 'A', 0x23);
    t.StartFromList("here");
    auto* open = w.findChild<QAction*>("openAction");
    QVERIFY(open);

    QList<bool> runningWhileOpen;
    t.Boxes.WhileChoosing = [&] { runningWhileOpen << w.FrameTimer().Enabled(); };
    open->trigger();  // cancelled
    QCOMPARE(t.Boxes.ChoiceFolders, QStringList{t.Folder().absolutePath()});
    QCOMPARE(RunningMarker(w), 0x21);
    QVERIFY(w.FrameTimer().Enabled());

    t.Boxes.Chosen.push_back(PathIn(far, "there.sgb"));
    open->trigger();
    QCOMPARE(runningWhileOpen, (QList<bool>{false, false}));
    QCOMPARE(RunningMarker(w), 0x22);
    QVERIFY(w.FrameTimer().Enabled());
    QCOMPARE(QDir::currentPath(), far.absolutePath());
    Controls(w).selectGameAction->trigger();
    QCOMPARE(t.ListedEntries(), (QStringList{"also", "there"}));
    QCOMPARE(Entries(w).front().Path, PathIn(far, "there.sgb"));

    // A file that is no cartridge is refused with the message the command line gives.
    t.Boxes.Chosen.push_back(PathIn(far, "notes.txt"));
    QFile notes(far.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    open->trigger();
    QCOMPARE(t.Boxes.Messages.size(), size_t(1));
    QVERIFY(t.Boxes.Messages[0].Text.contains("neither a folder nor a cartridge file"));
    QCOMPARE(RunningMarker(w), 0x22);
  }

  // The dialog's filter takes every name the cartridge list takes, in any letter case, and no other.
  void FilterTakesCartridgeNames() {
    const QString filter = CartridgeFileFilter();
    const QRegularExpression inBrackets(QStringLiteral("\\((.*)\\)$"));
    const QRegularExpressionMatch patterns = inBrackets.match(filter);
    QVERIFY(patterns.hasMatch());
    for (const QString name : {"a.gb", "A.GB", "a.Gb", "b.sgb", "B.SGB", "c.sGb", "d.gbc", "e.txt", "gb", "f.gb.txt", "g.cgb"}) {
      bool taken = false;
      for (const QString& pattern : patterns.captured(1).split(QLatin1Char(' '))) {
        taken |= QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch();
      }
      QVERIFY2(taken == CartridgeList::IsCartridgeName(name), qPrintable(name));
    }
  }
};

TANDRA_WINDOW_TEST(RecentTest, "recent");
#include "recent_test.moc"
