// The settings that last: each value read on its own with its default, whatever file is found;
// the window placed, keyed and recording through them; and their reset. Every test works on an
// INI file of its own scratch folder, never on the user's settings.

#include <unistd.h>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "shell/settings.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

QString KeyNames(const KeyMap& keys) {
  QStringList names;
  for (int key : keys) names << KeyName(key);
  return names.join(QLatin1Char(' '));
}

const QString DefaultKeys = QStringLiteral("Right Left Up Down Z X Space Return");

QList<QByteArray> Bytes(const QStringList& paths) {
  QList<QByteArray> bytes;
  for (const QString& path : paths) bytes << path.toUtf8();
  return bytes;
}

// A file's bytes; "(none)" when there is no such file.
QByteArray ContentsOrNone(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// The available area of the screen the test runs on, and the zoom the window can take on it.
QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
int Fitting(int zoom) { return std::min(zoom, MainWindow::LargestZoomFitting(Available().size())); }

// True when the window's visible top lies on one of the screens.
bool OnAScreen(const QWidget& w) {
  const QRect top(w.pos() + QPoint(MainWindow::ShapeLeft, MainWindow::ShapeTop), QSize(100, 20));
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->availableGeometry().contains(top)) return true;
  }
  return false;
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void Files_data() {
    QTest::addColumn<QByteArray>("file");         // "(none)": no file at all; @FOLDER@: a folder that exists
    QTest::addColumn<QString>("folder");          // the folder read: "" or "(scratch)"
    QTest::addColumn<bool>("positionKept");       // the window goes to (40, 30), or as near as its zoom allows
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<QStringList>("recent");

    const QStringList none;
    QTest::newRow("missing") << QByteArray("(none)") << "" << false << 1 << DefaultKeys << false << none;
    QTest::newRow("empty") << QByteArray() << "" << false << 1 << DefaultKeys << false << none;
    QTest::newRow("every value good")
        << QByteArray("[General]\nlastFolder=@FOLDER@\nrecentCartridges=/games/a.gb, /games/B.GB\n"
                      "[window]\nx=40\ny=30\nzoom=3\n[keys]\nA=K\nB=J\nStart=M\n[gamepad]\nswapAB=true\n")
        << "(scratch)" << true << 3 << "Right Left Up Down K J Space M" << true << QStringList{"/games/a.gb", "/games/B.GB"};
    QTest::newRow("foreign values")
        << QByteArray("[General]\nlastFolder=@Point(1 2)\nrecentCartridges=@Variant(\\0\\0\\0\\x7f\\0\\0)\n"
                      "[window]\nx=left\ny=@Rect(1 2 3 4)\nzoom=large\n[keys]\nA=Ctrl+K\nB=@Size(1 2)\nStart=\n"
                      "[gamepad]\nswapAB=maybe\n")
        << "" << false << 1 << DefaultKeys << false << none;
    static const char damaged[] = "\xff\xfe[[[\0\x01=\n==\n[keys\nA=\x80\x81\n";
    QTest::newRow("damaged bytes") << QByteArray(damaged, sizeof damaged - 1) << "" << false << 1
                                   << DefaultKeys << false << none;
    QTest::newRow("a folder that is gone") << QByteArray("[General]\nlastFolder=/no/such/folder/at/all\n") << "" << false
                                           << 1 << DefaultKeys << false << none;
    QTest::newRow("a relative folder") << QByteArray("[General]\nlastFolder=games\n") << "" << false << 1 << DefaultKeys
                                       << false << none;
    QTest::newRow("position off every screen") << QByteArray("[window]\nx=-40000\ny=-30000\n") << "" << false << 1
                                               << DefaultKeys << false << none;
    QTest::newRow("position only its top hidden") << QByteArray("[window]\nx=40\ny=-60\n") << "" << false << 1
                                                  << DefaultKeys << false << none;
    QTest::newRow("zoom 0") << QByteArray("[window]\nzoom=0\n") << "" << false << 1 << DefaultKeys << false << none;
    QTest::newRow("zoom 99") << QByteArray("[window]\nzoom=99\n") << "" << false << 1 << DefaultKeys << false << none;
    QTest::newRow("zoom 4") << QByteArray("[window]\nzoom=4\n") << "" << false << 4 << DefaultKeys << false << none;
    QTest::newRow("zoom 2 at a place") << QByteArray("[window]\nzoom=2\nx=40\ny=30\n") << "" << true << 2 << DefaultKeys
                                       << false << none;
    QTest::newRow("a key on two inputs") << QByteArray("[keys]\nA=X\n") << "" << false << 1 << DefaultKeys << false << none;
    QTest::newRow("two inputs on one new key") << QByteArray("[keys]\nA=K\nB=K\n") << "" << false << 1 << DefaultKeys
                                               << false << none;
    QTest::newRow("a reserved key") << QByteArray("[keys]\nA=L\nB=J\n") << "" << false << 1
                                    << "Right Left Up Down Z J Space Return" << false << none;
    QTest::newRow("a function key") << QByteArray("[keys]\nSelect=F5\n") << "" << false << 1 << DefaultKeys << false
                                    << none;
    QTest::newRow("keypad Enter is Return") << QByteArray("[keys]\nStart=Enter\n") << "" << false << 1 << DefaultKeys
                                            << false << none;
    QTest::newRow("recent: both endings") << QByteArray("[General]\nrecentCartridges=/g/a.sgb, /g/B.GB\n") << ""
                                          << false << 1 << DefaultKeys << false << QStringList{"/g/a.sgb", "/g/B.GB"};
    QTest::newRow("recent: relative, not cartridges, repeated, too many")
        << QByteArray("[General]\nrecentCartridges=a.gb, /x/notes.txt, /g/1.gb, /g/1.gb, /g/2.gb, /g/3.gb, /g/4.gb, "
                      "/g/5.gb, /g/6.gb, /g/7.gb, /g/8.gb, /g/9.gb\n")
        << "" << false << 1 << DefaultKeys << false
        << QStringList{"/g/1.gb", "/g/2.gb", "/g/3.gb", "/g/4.gb", "/g/5.gb", "/g/6.gb", "/g/7.gb", "/g/8.gb"};
  }

  // Each file gives sane values, and the program starts with them: its window at the saved zoom
  // where the screen has room for it (the largest that fits otherwise), at its saved place or else
  // centred, on a screen, its keys usable. Taking the values stores nothing.
  void Files() {
    QFETCH(QByteArray, file);
    QFETCH(QString, folder);
    QFETCH(bool, positionKept);
    QFETCH(int, zoom);
    QFETCH(QString, keys);
    QFETCH(bool, swapped);
    QFETCH(QStringList, recent);

    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    if (file != "(none)") {
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(file.replace("@FOLDER@", scratch.path().toUtf8()));
    }
    Settings settings(path);
    QCOMPARE(settings.LastFolder(), folder == "(scratch)" ? QDir(scratch.path()).absolutePath() : QString());
    QCOMPARE(settings.Zoom(), zoom);
    QCOMPARE(KeyNames(settings.Keys()), keys);
    QVERIFY(IsUsableKeyMap(settings.Keys()));
    QCOMPARE(settings.GamepadSwapsAB(), swapped);
    QCOMPARE(settings.RecentCartridges(), Bytes(recent));

    WindowUnderTest t;
    MainWindow& w = *t.Window;
    const QByteArray before = ContentsOrNone(path);
    w.UseSettings(&settings);
    QCOMPARE(w.Zoom(), Fitting(zoom));
    QCOMPARE(w.size(), QSize(MainWindow::ClientWidth, MainWindow::ClientHeight) * w.Zoom());
    // A kept place is moved onto the screen as far as the zoomed window needs.
    const QPoint kept(std::min(40, Available().right() + 1 - w.width()), std::min(30, Available().bottom() + 1 - w.height()));
    QCOMPARE(w.pos(), positionKept ? kept : Available().center() - w.rect().center());
    QVERIFY(OnAScreen(w));
    QVERIFY(Available().contains(w.geometry()) || w.Zoom() == MainWindow::SmallestZoom);
    QCOMPARE(KeyNames(w.Keys()), keys);
    settings.Sync();
    QCOMPARE(ContentsOrNone(path), before);
  }

  void Placement_data() {
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<bool>("kept");
    // Two screens side by side, the right one lower; the grip is the window's top 200 x 40.
    QTest::newRow("inside the first") << QPoint(10, 10) << true;
    QTest::newRow("inside the second") << QPoint(900, 500) << true;
    QTest::newRow("across both") << QPoint(700, 300) << true;
    QTest::newRow("below the first, beside the second") << QPoint(100, 700) << false;
    QTest::newRow("only a sliver on the left") << QPoint(-190, 10) << false;
    QTest::newRow("just enough on the left") << QPoint(-176, 10) << true;
    QTest::newRow("above everything") << QPoint(10, -45) << false;
    QTest::newRow("far away") << QPoint(100000, 100000) << false;
  }

  void Placement() {
    QFETCH(QPoint, saved);
    QFETCH(bool, kept);
    const QList<QRect> screens{QRect(0, 0, 800, 600), QRect(800, 200, 1024, 768)};
    const QPoint fallback(5, 5);
    QCOMPARE(PositionOnScreens(saved, QRect(0, 0, 200, 40), screens, fallback), kept ? saved : fallback);
    QCOMPARE(PositionOnScreens(std::nullopt, QRect(0, 0, 200, 40), screens, fallback), fallback);
  }

  // What is set is read back the same by the next session; values out of range are not stored.
  void RoundTrip() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    KeyMap keys = DefaultKeyMap();
    keys[static_cast<int>(JoypadInput::A)] = Qt::Key_K;
    keys[static_cast<int>(JoypadInput::Select)] = Qt::Key_Comma;
    {
      Settings settings(path);
      settings.SetLastFolder(scratch.path());
      settings.SetWindowPosition(QPoint(12, -3));
      settings.SetZoom(2);
      settings.SetZoom(5);
      settings.SetKeys(keys);
      settings.SetGamepadSwapsAB(true);
      for (int i = 1; i <= 10; ++i) settings.AddRecentCartridge("/g/" + QByteArray::number(i) + ".gb");
      settings.AddRecentCartridge("/g/5.gb");
      settings.AddRecentCartridge("/g/notes.txt");
      QVERIFY(settings.Sync());
    }
    Settings settings(path);
    QCOMPARE(settings.LastFolder(), QDir(scratch.path()).absolutePath());
    QCOMPARE(settings.WindowPosition(), std::optional<QPoint>(QPoint(12, -3)));
    QCOMPARE(settings.Zoom(), 2);
    QCOMPARE(KeyNames(settings.Keys()), QString("Right Left Up Down K X , Return"));
    QVERIFY(settings.GamepadSwapsAB());
    QCOMPARE(settings.RecentCartridges(),
             Bytes({"/g/5.gb", "/g/10.gb", "/g/9.gb", "/g/8.gb", "/g/7.gb", "/g/6.gb", "/g/4.gb", "/g/3.gb"}));
    settings.Clear();
    QVERIFY(settings.Sync());
    QCOMPARE(Settings(path).RecentCartridges(), QList<QByteArray>());
    QCOMPARE(Settings(path).WindowPosition(), std::nullopt);
  }

  // The window keeps the last folder listed, the cartridges started and its place when closed.
  void WindowRecords() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    Settings settings(path);
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    w.UseSettings(&settings);
    WriteCartridge(t.Folder(), "one.gb", LoopProgram());
    QCOMPARE(settings.LastFolder(), QString());
    t.StartFromList("one");
    QCOMPARE(settings.LastFolder(), t.Folder().absolutePath());
    QCOMPARE(settings.RecentCartridges(), Bytes({t.Folder().absoluteFilePath("one.gb")}));
    w.move(60, 70);
    w.close();
    QCOMPARE(Settings(path).WindowPosition(), std::optional<QPoint>(w.pos()));
  }

  // A zoom at which the window would not fit the screen's available area is not taken, from the
  // keys or the menu, whose entries for it are off: the largest that fits is. A window that a
  // larger zoom takes past the screen's edge is moved back onto it. The zoom chosen is kept.
  void ZoomFitsTheScreen() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    Settings settings(path);
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    w.UseSettings(&settings);
    const QRect available = Available();
    w.move(available.bottomRight() + QPoint(1, 1) - QPoint(MainWindow::ClientWidth, MainWindow::ClientHeight));
    for (int asked : {4, 3, 2, 1, 9}) {
      w.SetZoom(asked);
      QCOMPARE(w.Zoom(), Fitting(asked));
      QVERIFY(available.contains(w.geometry()));
    }
    QCOMPARE(Settings(path).Zoom(), Fitting(4));
    w.SetZoom(1);
    auto* zoomMenu = w.findChild<QMenu*>("zoomMenu");
    emit zoomMenu->aboutToShow();
    for (int size = MainWindow::SmallestZoom; size <= MainWindow::LargestZoom; ++size) {
      QCOMPARE(w.findChild<QAction*>(QString("zoom%1Action").arg(size))->isEnabled(), size <= Fitting(MainWindow::LargestZoom));
    }
    QCOMPARE(w.findChild<QAction*>("zoomLargerAction")->isEnabled(), Fitting(2) == 2);
    QVERIFY(!w.findChild<QAction*>("zoomSmallerAction")->isEnabled());
    for (int step = 0; step < 4; ++step) QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(w.Zoom(), Fitting(4));
    emit zoomMenu->aboutToShow();
    QVERIFY(!w.findChild<QAction*>("zoomLargerAction")->isEnabled());
    QCOMPARE(w.findChild<QAction*>("zoomSmallerAction")->isEnabled(), w.Zoom() > 1);
  }

  // A window saved near the screen's corner at a zoom that takes it past the edge opens moved
  // wholly onto the screen, as it does at 1x.
  void ZoomedWindowOpensOnTheScreen() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    const QRect available = Available();
    const QPoint saved = available.bottomRight() - QPoint(300, 200);
    {
      QSettings file(path, QSettings::IniFormat);
      file.setValue("window/x", saved.x());
      file.setValue("window/y", saved.y());
      file.setValue("window/zoom", 2);
    }
    Settings settings(path);
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    w.UseSettings(&settings);
    QCOMPARE(w.Zoom(), Fitting(2));
    QCOMPARE(w.pos(), QPoint(std::min(saved.x(), available.right() + 1 - w.width()),
                             available.bottom() + 1 - w.height()));
    QVERIFY(OnAScreen(w));
  }

  void RestoredPlaceIsWhollyOnTheScreen_data() {
    QTest::addColumn<QPointF>("where");  // the saved corner, as fractions of the available area
    QTest::addColumn<QPoint>("offset");  // and then moved by this
    QTest::addColumn<int>("zoom");
    QTest::newRow("inside") << QPointF(0, 0) << QPoint(20, 10) << 1;
    QTest::newRow("past the right edge") << QPointF(1, 0) << QPoint(-120, 6) << 1;
    QTest::newRow("past the bottom edge") << QPointF(0, 1) << QPoint(20, -150) << 1;
    // Where a screen without scaling left the window, on one scaled by 2 (1280 x 800 at 523, 207).
    QTest::newRow("past the corner, as a scaled screen has it") << QPointF(523 / 640.0, 207 / 400.0) << QPoint() << 1;
    QTest::newRow("past the corner at 2x") << QPointF(0.8, 0.5) << QPoint() << 2;
    QTest::newRow("partly left of the screen") << QPointF(0, 0) << QPoint(-40, 8) << 1;
    QTest::newRow("partly above the screen") << QPointF(0, 0) << QPoint(30, -12) << 1;
  }

  // A saved place whose top still shows on the screen is kept, but a window it would put partly
  // off the available area, as a screen smaller or scaled since can, is moved as little as brings
  // the whole window onto it.
  void RestoredPlaceIsWhollyOnTheScreen() {
    QFETCH(QPointF, where);
    QFETCH(QPoint, offset);
    QFETCH(int, zoom);
    const QRect available = Available();
    const QPoint saved = available.topLeft() +
                         QPoint(qRound(where.x() * available.width()), qRound(where.y() * available.height())) + offset;
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    {
      QSettings file(path, QSettings::IniFormat);
      file.setValue("window/x", saved.x());
      file.setValue("window/y", saved.y());
      file.setValue("window/zoom", zoom);
    }
    Settings settings(path);
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    w.UseSettings(&settings);
    QCOMPARE(w.Zoom(), Fitting(zoom));
    const QSize size = QSize(MainWindow::ClientWidth, MainWindow::ClientHeight) * w.Zoom();
    QCOMPARE(w.size(), size);
    if (size.height() > available.height()) QSKIP("the window is taller than this screen at any zoom");
    QVERIFY2(available.contains(w.geometry()),
             qPrintable(QString("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height())));
    // Each coordinate moves only when the window crosses that edge, and then to the edge.
    const auto expected = [](int savedAt, int length, int low, int high) {
      return savedAt < low ? low : savedAt + length > high ? high - length : savedAt;
    };
    QCOMPARE(w.x(), expected(saved.x(), size.width(), available.left(), available.right() + 1));
    QCOMPARE(w.y(), expected(saved.y(), size.height(), available.top(), available.bottom() + 1));
  }

  // The user's file is the one Qt keeps for a program of this name.
  void UserFileIsQtsOwn() {
    QCOMPARE(UserSettingsPath(),
             QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tandra"), QStringLiteral("tandra"))
                 .fileName());
  }

  void BadFilesAreSetAside_data() {
    QTest::addColumn<QString>("kind");      // MakeBadSettingsFile's
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("badTaken");     // a file path.bad is there already
    QTest::addColumn<QString>("reason");    // in the note
    QTest::newRow("a pipe") << "pipe" << false << false << "it is not an ordinary file";
    QTest::newRow("a folder") << "folder" << false << false << "it is a folder";
    QTest::newRow("larger than 1 MiB") << "huge" << false << false << "it is 1048577 bytes long, larger than a settings";
    QTest::newRow("nested values, 2.6 MB") << "nested" << false << false << "bytes long, larger than a settings file";
    QTest::newRow("nested values, 240 KB") << "nested small" << false << false << "180007 zero bytes and numeric esc";
    QTest::newRow("one escape too many") << "escapes" << false << false << "4097 zero bytes and numeric escapes";
    QTest::newRow("unreadable") << "unreadable" << false << false << "reading it failed (Input/output error)";
    QTest::newRow("a pipe, reset") << "pipe" << true << false << "it is not an ordinary file";
    QTest::newRow("nested values, reset") << "nested small" << true << false << "zero bytes and numeric escapes";
    QTest::newRow("path.bad taken") << "nested small" << false << true << "zero bytes and numeric escapes";
  }

  // A file that Qt's reader would wait on for ever or go down too deep into is never given to it,
  // reset or not: it is moved aside whole, a line says so, and the settings start from the
  // defaults and are saved as usual.
  void BadFilesAreSetAside() {
    QFETCH(QString, kind);
    QFETCH(bool, reset);
    QFETCH(bool, badTaken);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    QVERIFY(MakeBadSettingsFile(path, kind));
    const QFileInfo made(path);
    const QByteArray bytes = made.isFile() && !made.isSymLink() ? Contents(path) : QByteArray();
    if (badTaken) Overwrite(path + ".bad", "an earlier one");
    const QString aside = path + (badTaken ? ".bad-2" : ".bad");

    const OpenedSettings opened = OpenSettings(path, reset);
    QVERIFY2(opened.Note.startsWith(QStringLiteral("tandra: the settings file '%1' is not read (").arg(path)),
             qPrintable(opened.Note));
    QVERIFY2(opened.Note.contains(reason), qPrintable(opened.Note));
    QVERIFY2(opened.Note.endsWith(QStringLiteral("): it is moved to '%1' and the defaults are used").arg(aside)),
             qPrintable(opened.Note));
    QVERIFY(!opened.Note.contains('\n'));
    QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
    const QFileInfo moved(aside);
    QCOMPARE(moved.isDir(), made.isDir());
    QCOMPARE(moved.isSymLink(), made.isSymLink());
    if (!bytes.isEmpty()) QCOMPARE(Contents(aside), bytes);
    if (badTaken) QCOMPARE(Contents(path + ".bad"), QByteArray("an earlier one"));

    Settings& settings = *opened.Values;
    QCOMPARE(settings.Zoom(), 1);
    QCOMPARE(KeyNames(settings.Keys()), DefaultKeys);
    settings.SetZoom(3);
    QVERIFY(settings.Sync());
    QCOMPARE(Settings(path).Zoom(), 3);
  }

  // The file unreadable by its permissions, where they hold (not for root).
  void UnreadableFileIsSetAside() {
    if (::geteuid() == 0) QSKIP("root reads a file whatever its permissions");
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    Overwrite(path, "[window]\nzoom=3\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const OpenedSettings opened = OpenSettings(path, false);
    QVERIFY2(opened.Note.contains("it cannot be opened (Permission denied)"), qPrintable(opened.Note));
    QVERIFY(QFileInfo::exists(path + ".bad"));
    QCOMPARE(opened.Values->Zoom(), 1);
  }

  // A file within every limit is read, or with a reset emptied; neither says anything. A file that
  // can be neither read nor moved aside leaves the settings at their defaults, kept while the
  // program runs but not saved.
  void GoodFilesAreReadOrReset() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    const QByteArray good = "[window]\nzoom=3\n[General]\nlastFolder=" + QByteArray("\\x41").repeated(4096) + "\n";
    Overwrite(path, good + QByteArray((1 << 20) - good.size(), ';'));
    {
      const OpenedSettings opened = OpenSettings(path, false);
      QCOMPARE(opened.Note, QString());
      QCOMPARE(opened.Values->Zoom(), 3);
    }
    {
      const OpenedSettings opened = OpenSettings(path, true);
      QCOMPARE(opened.Note, QString());
      QCOMPARE(opened.Values->Zoom(), 1);
      QCOMPARE(Contents(path), QByteArray());
    }
    {
      const OpenedSettings opened = OpenSettings(scratch.filePath("none/tandra.conf"), true);
      QCOMPARE(opened.Note, QString());
      QVERIFY(!QFileInfo::exists(scratch.filePath("none")));
    }
    // Every name it could be moved to is taken.
    const QString pipe = scratch.filePath("tandra.conf");
    QVERIFY(QFile::remove(pipe));
    QVERIFY(MakeBadSettingsFile(pipe, "pipe"));
    Overwrite(pipe + ".bad", "taken");
    for (int number = 2; number <= 100; ++number) Overwrite(pipe + ".bad-" + QString::number(number), "taken");
    const OpenedSettings opened = OpenSettings(pipe, false);
    QVERIFY2(opened.Note.endsWith("cannot be moved aside (every name up to .bad-100 is taken): the defaults are used "
                                  "and not saved"),
             qPrintable(opened.Note));
    QCOMPARE(opened.Values->Zoom(), 1);
    opened.Values->SetZoom(2);
    QCOMPARE(opened.Values->Zoom(), 2);
    QVERIFY(opened.Values->Sync());
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
  }

  // The menu's Reset Settings forgets the file's values and gives the default keys back; the zoom
  // the window is shown at is kept, so that the next start opens as the window is now.
  void ResetFromMenu() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath("tandra.conf");
    {
      QSettings file(path, QSettings::IniFormat);
      file.setValue("keys/A", "K");
      file.setValue("window/zoom", 3);
      file.setValue("recentCartridges", QStringList{"/g/a.gb"});
    }
    Settings settings(path);
    WindowUnderTest t;
    MainWindow& w = *t.Window;
    w.UseSettings(&settings);
    QCOMPARE(KeyNames(w.Keys()), QString("Right Left Up Down K X Space Return"));
    w.findChild<QAction*>("resetSettingsAction")->trigger();
    QCOMPARE(KeyNames(w.Keys()), DefaultKeys);
    QCOMPARE(t.Boxes.Messages.size(), size_t(1));
    QVERIFY(t.Boxes.Messages[0].Text.contains("defaults"));
    QCOMPARE(QSettings(path, QSettings::IniFormat).allKeys(), QStringList{"window/zoom"});
    QCOMPARE(Settings(path).Zoom(), w.Zoom());
  }
};

TANDRA_WINDOW_TEST(SettingsTest, "settings");
#include "settings_test.moc"
