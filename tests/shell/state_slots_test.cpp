// The saved-state slots of the main window: Shift+F1..F9 save, F1..F9 load, the menus with each
// slot's time and picture, the refusals that leave the game as it was, and saves that fail
// without losing the slot they would have replaced.

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/machine.h"
#include "files/file_envelope.h"
#include "files/state_file.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/screen_view.h"
#include "shell/state_slots.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// Every file of the folder, hidden ones (a temporary) included.
QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A started counting cartridge, its states kept in the scratch folder, the timer stopped so that
// only the test runs frames.
struct Playing : WindowUnderTest {
  Playing() {
    WriteCartridge(Folder(), QStringLiteral("count.gb"), FrameCounterProgram());
    Window->SetStatesFolder(States());
    StartFromList(QStringLiteral("count"));
    Window->Emulator().Halt();
    Frame();
  }
  QString States() const { return Folder().filePath(QStringLiteral("states")); }
  // The folder named by the SHA-1 of the cartridge file, worked out here on its own.
  QString Slots() const {
    const QByteArray digest = QCryptographicHash::hash(Contents(Folder().filePath("count.gb")), QCryptographicHash::Sha1);
    return States() + QStringLiteral("/") + QString::fromLatin1(digest.toHex());
  }
  QString Slot(int n) const { return Slots() + QStringLiteral("/slot-%1.state").arg(n); }
  Machine& State() { return Window->Emulator().State(); }
  void Frame() { Window->FrameTimer().Tick(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Window.get(), key, modifiers);
  }
  QString Note() const { return Ui().speedLabel->text(); }
  QAction* Entry(const char* name) const { return Window->findChild<QAction*>(QLatin1String(name)); }
  // Opens and closes the right-button menu, which reads the slots as it opens.
  void OpenMenu() {
    Ui().gameMenu->popup(QPoint(0, 0));
    Ui().gameMenu->hide();
  }
};

Qt::Key FunctionKey(int n) { return Qt::Key(Qt::Key_F1 + n - 1); }

// What a refusal's row does to the good file's bytes, given the machine it was saved from.
using Spoil = std::function<QByteArray(const QByteArray& file, const Machine& m)>;

}  // namespace

Q_DECLARE_METATYPE(Spoil)

class StateSlotsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // The program keeps each cartridge's slots in the data folder, under the cartridge's SHA-1.
  void SlotsLiveInTheDataFolder() {
    files::Sha1Digest digest{};
    digest[0] = 0xAB;
    const QString path = SlotPath(SlotFolder(DefaultStatesFolder(), digest), 3);
    QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/states/ab" +
                       QString(38, QLatin1Char('0')) + "/slot-3.state");
    WindowUnderTest t;
    QCOMPARE(t.Window->StatesFolder(), DefaultStatesFolder());
  }

  // A save the program was ended in leaves its temporary; the next start removes it from every
  // cartridge's folder once it is stale, and nothing else.
  void StaleTemporariesOfSlotsAreRemoved() {
    QTemporaryDir states;
    const QDir folder(states.path());
    for (const char* cartridge : {"ab00", "cd11"}) QVERIFY(folder.mkpath(cartridge));
    const QStringList stale = {"ab00/.slot-3.state.Xy12Ab", "cd11/.slot-9.state.000000"};
    const QStringList kept = {"ab00/slot-3.state", "ab00/.slot-4.state.Fresh1", "cd11/.slot-10.state.Xy12Ab",
                              "cd11/.notes.txt.Xy12Ab"};
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-120);
    for (const QString& name : stale + kept) {
      Overwrite(folder.filePath(name), "state");
      QFile file(folder.filePath(name));
      QVERIFY(file.open(QIODevice::ReadWrite));
      if (!name.contains("Fresh")) QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    RemoveStaleSlotTemporaries(states.path());
    for (const QString& name : stale) QVERIFY2(!QFileInfo::exists(folder.filePath(name)), qPrintable(name));
    for (const QString& name : kept) QVERIFY2(QFileInfo::exists(folder.filePath(name)), qPrintable(name));
  }

  // Shift+Fn saves slot n, and nothing else; Fn puts the whole machine back as it was then. The
  // keys never reach the joypad.
  void ShiftFnSavesAndFnLoadsEachSlot() {
    Playing t;
    for (int n = 1; n <= SlotCount; ++n) {
      t.Key(FunctionKey(n), Qt::ShiftModifier);
      QCOMPARE(t.Note(), QStringLiteral("Saved slot %1").arg(n));
      QVERIFY(t.Ui().speedLabel->isVisible());
      QStringList expected;
      for (int k = 1; k <= n; ++k) expected << QStringLiteral("slot-%1.state").arg(k);
      QCOMPARE(FilesIn(t.Slots()), expected);
      const Machine saved = t.State();
      t.Frame();
      QVERIFY(!(t.State() == saved));
      t.Key(FunctionKey(n));
      QCOMPARE(t.Note(), QStringLiteral("Loaded slot %1").arg(n));
      QVERIFY(t.State() == saved);
      QCOMPARE(t.State().JoyButtons + t.State().JoyDirections, 0);
    }
    QVERIFY(t.Boxes.Messages.empty());
  }

  // Keys that do nothing to the slots: an empty slot, Ctrl with a function key, and any slot key
  // with no game on the screen.
  void SlotKeysThatDoNothing_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("when");  // "playing", "list shown", "power off"
    QTest::addColumn<QString>("note");
    QTest::newRow("F1, slot 1 empty") << int(Qt::NoModifier) << "playing" << "Slot 1 is empty";
    QTest::newRow("Ctrl+F1") << int(Qt::ControlModifier) << "playing" << "0.00 fps";
    QTest::newRow("Ctrl+Shift+F1") << int(Qt::ControlModifier | Qt::ShiftModifier) << "playing" << "0.00 fps";
    QTest::newRow("Shift+F1, list shown") << int(Qt::ShiftModifier) << "list shown" << "No game";
    QTest::newRow("Shift+F1, power off") << int(Qt::ShiftModifier) << "power off" << "No game";
    QTest::newRow("F1, power off") << int(Qt::NoModifier) << "power off" << "No game";
  }
  void SlotKeysThatDoNothing() {
    QFETCH(int, modifiers);
    QFETCH(QString, when);
    QFETCH(QString, note);
    Playing t;
    if (when == "list shown") t.Ui().selectGameAction->trigger();
    if (when == "power off") QTest::mouseClick(t.Ui().powerSwitch, Qt::LeftButton);
    const Machine before = t.State();
    t.Key(Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(t.Note(), note);
    QVERIFY(t.State() == before);
    QVERIFY(!QFileInfo::exists(t.States()));
    QVERIFY(t.Boxes.Messages.empty());
  }

  void NoCartridgeStartedNoSlots() {
    WindowUnderTest t;
    t.Window->SetStatesFolder(t.Folder().filePath("states"));
    QTest::keyClick(t.Window.get(), Qt::Key_F2, Qt::ShiftModifier);
    QCOMPARE(t.Ui().speedLabel->text(), QString("No game"));
    QTest::keyClick(t.Window.get(), Qt::Key_F2);
    QCOMPARE(t.Ui().speedLabel->text(), QString("No game"));
    QVERIFY(!QFileInfo::exists(t.Folder().filePath("states")));
    t.Ui().gameMenu->popup(QPoint(0, 0));
    t.Ui().gameMenu->hide();
    QVERIFY(!t.Window->findChild<QMenu*>("saveStateMenu")->menuAction()->isEnabled());
    QVERIFY(!t.Window->findChild<QMenu*>("loadStateMenu")->menuAction()->isEnabled());
  }

  // Each refusal is shown in a box that names the slot's file and the reason, and the game goes on
  // exactly as it was.
  void RefusedLoadLeavesTheGame_data() {
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another cartridge") << Spoil([](const QByteArray&, const Machine& m) {
      files::Sha1Digest other{};
      other.fill(7);
      const std::vector<uint8_t> bytes = files::EncodeStateFile(m, other).Value();
      return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }) << "it was made for another cartridge";
    QTest::newRow("a newer format") << Spoil([](const QByteArray& file, const Machine&) {
      QByteArray newer = file;
      newer[8] = 3;
      return newer;
    }) << "it was made by a newer Tandra (state format 3; this one reads format 2 and older)";
    QTest::newRow("cut short") << Spoil([](const QByteArray& file, const Machine&) {
      return file.left(file.size() - 100);
    }) << "it is cut short";
    QTest::newRow("altered") << Spoil([](const QByteArray& file, const Machine&) {
      QByteArray altered = file;
      altered[files::EnvelopeHeaderBytes + 100] = char(altered[files::EnvelopeHeaderBytes + 100] ^ 1);
      return altered;
    }) << "it is damaged: its checksum does not match its contents";
  }
  void RefusedLoadLeavesTheGame() {
    QFETCH(Spoil, spoil);
    QFETCH(QString, reason);
    Playing t;
    t.Key(Qt::Key_F4, Qt::ShiftModifier);
    Overwrite(t.Slot(4), spoil(Contents(t.Slot(4)), t.State()));
    t.Frame();
    const Machine before = t.State();
    t.Key(Qt::Key_F4);
    QCOMPARE(t.Boxes.Messages.size(), size_t(1));
    QCOMPARE(t.Boxes.Messages[0].Title, QString("Tandra"));
    const QString text = t.Boxes.Messages[0].Text;
    QVERIFY2(text.startsWith("Cannot load the state \"" + t.Slot(4) + "\": " + reason), qPrintable(text));
    QVERIFY(t.State() == before);
    QCOMPARE(t.Note(), QString("Not loaded"));
  }

  // The menus list the nine slots with the time each was saved and its screen at half size; an
  // empty slot says so and cannot be loaded; an entry saves or loads as its key does.
  void MenusShowTheSlotsWithTheirPictures() {
    Playing t;
    Machine& m = t.State();
    // Tile 0, which the whole map shows, black: a black screen.
    for (int i = 0; i < 16; ++i) m.Ram[i] = 0xFF;
    t.Key(Qt::Key_F2, Qt::ShiftModifier);
    const Machine black = m;
    // Only the top left pixel of each tile black: a dot every 8 pixels, every 4 at half size.
    for (int i = 0; i < 16; ++i) m.Ram[i] = i < 2 ? 0x80 : 0;
    t.Key(Qt::Key_F5, Qt::ShiftModifier);

    t.OpenMenu();
    auto* saveMenu = t.Window->findChild<QMenu*>("saveStateMenu");
    auto* loadMenu = t.Window->findChild<QMenu*>("loadStateMenu");
    QVERIFY(saveMenu->menuAction()->isEnabled() && loadMenu->menuAction()->isEnabled());
    QCOMPARE(saveMenu->title(), QString("Sa&ve State"));
    QCOMPARE(loadMenu->title(), QString("&Load State"));
    QCOMPARE(saveMenu->actions().size(), SlotCount);
    QCOMPARE(loadMenu->actions().size(), SlotCount);
    for (int n = 1; n <= SlotCount; ++n) {
      QAction* load = loadMenu->actions()[n - 1];
      QAction* save = saveMenu->actions()[n - 1];
      const bool filled = n == 2 || n == 5;
      const QString state = filled ? QFileInfo(t.Slot(n)).lastModified().toString("yyyy-MM-dd hh:mm:ss") : "Empty";
      QCOMPARE(load->text(), QStringLiteral("Slot &%1   %2\tF%1").arg(n).arg(state));
      QCOMPARE(save->text(), QStringLiteral("Slot &%1   %2\tShift+F%1").arg(n).arg(state));
      QCOMPARE(load->isEnabled(), filled);
      QVERIFY(save->isEnabled());
      QCOMPARE(load->icon().isNull(), !filled);
    }
    const QSize size(SlotPictureWidth, SlotPictureHeight);
    const QImage blackPicture = loadMenu->actions()[1]->icon().pixmap(size).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage dots = loadMenu->actions()[4]->icon().pixmap(size).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(blackPicture.size(), size);
    QVERIFY(AllPixels(blackPicture, 0x000000));
    QCOMPARE(dots, SlotPicture(m));
    for (const QPoint p : {QPoint(0, 0), QPoint(4, 0), QPoint(76, 68)}) QCOMPARE(dots.pixel(p) & 0xFFFFFF, 0x000000u);
    for (const QPoint p : {QPoint(1, 0), QPoint(2, 2), QPoint(79, 71)}) QCOMPARE(dots.pixel(p) & 0xFFFFFF, 0xFFFFFFu);

    t.Entry("saveSlot7Action")->trigger();
    QCOMPARE(t.Note(), QString("Saved slot 7"));
    QVERIFY(QFileInfo::exists(t.Slot(7)));
    t.Entry("loadSlot2Action")->trigger();
    QCOMPARE(t.Note(), QString("Loaded slot 2"));
    QVERIFY(t.State() == black);
    // The loaded state's screen is shown at once.
    QVERIFY(AllPixels(t.Ui().screenView->Frame(), 0x000000));
  }

  // A slot whose file cannot be loaded keeps its entry open; loading it says why.
  void UnreadableSlotIsListedWithoutAPicture() {
    Playing t;
    t.Key(Qt::Key_F3, Qt::ShiftModifier);
    Overwrite(t.Slot(3), QByteArray("TANDRAST"));
    t.OpenMenu();
    QAction* load = t.Entry("loadSlot3Action");
    QVERIFY(load->text().contains(" (cannot be loaded)\tF3"));
    QVERIFY(load->isEnabled());
    QVERIFY(load->icon().isNull());
    load->trigger();
    QCOMPARE(t.Boxes.Messages.size(), size_t(1));
    QVERIFY(t.Boxes.Messages[0].Text.contains("it is cut short"));
  }

  // A save that cannot be written says why in a box, leaves the slot it would have replaced as it
  // was and leaves no temporary behind.
  void FailedSaveKeepsTheOldSlot_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("a file size limit, as on a full disk") << "size limit";
    QTest::newRow("the states folder's parent is a file") << "parent is a file";
  }
  void FailedSaveKeepsTheOldSlot() {
    QFETCH(QString, failure);
    if (failure == "read-only" && ::geteuid() == 0) QSKIP("root writes into a read-only folder all the same");
    Playing t;
    if (failure == "parent is a file") {
      Overwrite(t.Folder().filePath("plain"), "not a folder");
      t.Window->SetStatesFolder(t.Folder().filePath("plain/states"));
    } else {
      t.Key(Qt::Key_F6, Qt::ShiftModifier);
    }
    const QByteArray old = Contents(t.Slot(6));
    const QStringList files = FilesIn(t.Slots());
    t.Frame();
    const Machine before = t.State();

    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    if (failure == "read-only") QCOMPARE(::chmod(QFile::encodeName(t.Slots()).constData(), 0555), 0);
    if (failure == "size limit") {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit small = limit;
      small.rlim_cur = 4096;
      QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    t.Key(Qt::Key_F6, Qt::ShiftModifier);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::chmod(QFile::encodeName(t.Slots()).constData(), 0755);

    QCOMPARE(t.Boxes.Messages.size(), size_t(1));
    QCOMPARE(t.Boxes.Messages[0].Title, QString("Tandra"));
    QVERIFY2(t.Boxes.Messages[0].Text.startsWith("Cannot save"), qPrintable(t.Boxes.Messages[0].Text));
    QCOMPARE(Contents(t.Slot(6)), old);
    QCOMPARE(FilesIn(t.Slots()), files);
    QVERIFY(t.State() == before);
    QCOMPARE(t.Note(), QString("Not saved"));
  }
};

TANDRA_WINDOW_TEST(StateSlotsTest, "state_slots");
#include "state_slots_test.moc"
