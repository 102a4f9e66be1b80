// The folder listed when no path is named: the folder started in, or the installed demo's.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "shell/start_folder.h"

using namespace tandra;

namespace {

// Creates each entry under root: a name ending in "/" is a folder, any other an empty file.
void Create(const QDir& root, const QStringList& entries) {
  for (const QString& entry : entries) {
    if (entry.endsWith(QLatin1Char('/'))) {
      QVERIFY(root.mkpath(entry));
      continue;
    }
    QVERIFY(root.mkpath(QFileInfo(entry).path()));
    QFile file(root.filePath(entry));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
}

}  // namespace

class StartFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void DataFolderIsBesideTheProgramsFolder() {
    QCOMPARE(InstalledDataFolder("/usr/bin"), QStringLiteral("/usr/share/tandra"));
    QCOMPARE(InstalledDataFolder("/home/me/opt/bin/"), QStringLiteral("/home/me/opt/share/tandra"));
    QCOMPARE(InstalledDataFolder("/work/build/shell"), QStringLiteral("/work/build/share/tandra"));
  }

  // The tree holds started/ (the folder started in), prefix/bin and prefix/share/tandra (an
  // installed copy) and old/ (a remembered folder); the choice is "" when the folder started in
  // stays, else the folder under the tree.
  void ChoiceByWhatTheFoldersHold() {
    const struct {
      const char* Case;
      QStringList Entries;
      QString Remembered;  // under the tree; "" for none
      QString Chosen;
    } cases[] = {
        {"a cartridge where started", {"started/mine.gb", "prefix/share/tandra/demo.gb"}, "", ""},
        {"any letter case", {"started/MINE.GB", "prefix/share/tandra/demo.gb"}, "", ""},
        {"nothing where started", {"started/", "prefix/share/tandra/demo.gb", "prefix/share/tandra/demo.sym"}, "",
         "prefix/share/tandra"},
        {"only what the list leaves out", {"started/.hidden.gb", "started/folder.gb/", "started/.gb",
                                           "started/notes.txt", "prefix/share/tandra/demo.gb"}, "",
         "prefix/share/tandra"},
        {"no installed copy", {"started/", "prefix/bin/"}, "", ""},
        {"an installed folder without the demo", {"started/", "prefix/share/tandra/demo.sym"}, "", ""},
        {"a cartridge where started, before a remembered folder", {"started/mine.gb", "old/", "prefix/share/tandra/demo.gb"},
         "old", ""},
        {"a remembered folder", {"started/", "old/", "prefix/share/tandra/demo.gb"}, "old", "old"},
        {"a remembered folder gone", {"started/", "prefix/share/tandra/demo.gb"}, "old", "prefix/share/tandra"},
        {"a remembered file", {"started/mine.gb", "old", "prefix/share/tandra/demo.gb"}, "old", ""},
    };
    for (const auto& c : cases) {
      QTemporaryDir scratch;
      const QDir root(scratch.path());
      Create(root, c.Entries);
      const QString data = InstalledDataFolder(root.filePath("prefix/bin"));
      const std::optional<QString> chosen =
          StartFolder(root.filePath("started"), data, c.Remembered.isEmpty() ? QString() : root.filePath(c.Remembered));
      const QString expected = c.Chosen.isEmpty() ? QString() : root.filePath(c.Chosen);
      QVERIFY2(chosen.value_or(QString()) == expected,
               qPrintable(QStringLiteral("%1: %2").arg(c.Case, chosen.value_or(QStringLiteral("(none)")))));
    }
  }
};

TANDRA_WINDOWLESS_TEST(StartFolderTest, "start_folder");
#include "start_folder_test.moc"
