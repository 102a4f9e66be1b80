// The main window's Save Replay... and Open Replay..., and tandra --replay FILE CARTRIDGE: a
// replay saved and opened again gives the whole session back, paused at its start, and every
// refusal leaves the game as it was.

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <functional>
#include <set>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "files/file_envelope.h"
#include "shell/emulator_host.h"
#include "shell/overlay_image.h"
#include "shell/splash_box.h"
#include "shell/start_up.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

// The first box's text, for a failure's message.
QString FirstText(const ScriptedDialogs& boxes) { return boxes.Messages.empty() ? QString() : boxes.Messages.front().Text; }

QAction* Entry(const WindowUnderTest& t, const char* name) { return t.Window->findChild<QAction*>(QLatin1String(name)); }

void OpenReplayFromMenu(WindowUnderTest& t, const QString& path) {
  t.Boxes.ChosenReplays.push_back(QFile::encodeName(path));
  Entry(t, "openReplayAction")->trigger();
}

// A started counting cartridge, the timer stopped so that only the test runs frames.
struct PlayingForReplays : WindowUnderTest {
  PlayingForReplays() {
    WriteCartridge(Folder(), QStringLiteral("count.gb"), FrameCounterProgram());
    StartFromList(QStringLiteral("count"));
    Window->Emulator().Halt();
  }
  EmulatorHost& Host() { return Window->Emulator(); }
  Machine& State() { return Host().State(); }
  void Frame() { Window->FrameTimer().Tick(); }
  QString Note() const { return Ui().speedLabel->text(); }
  // Every kind of call a replay holds: frames with the joypad changing, single steps, a frame
  // stopped at the Shift+B breakpoint and a run to an address that ends a frame part way.
  void Play() {
    for (int i = 0; i < 4; ++i) Frame();
    Host().Press(JoypadInput::A);
    for (int i = 0; i < 3; ++i) Frame();
    for (int i = 0; i < 3; ++i) Host().SingleStep();
    Host().Release(JoypadInput::A);
    QVERIFY(Host().SetBreakAddress(QStringLiteral("0x105")));
    Frame();
    QVERIFY(Host().SetBreakAddress(QStringLiteral("0")));
    Host().RunTo(0x0108);
    Window->Emulator().Halt();
    for (int i = 0; i < 3; ++i) Frame();
    Boxes.Messages.clear();  // the break report
  }
  void SaveReplay(const QString& path) {
    Boxes.ChosenReplays.push_back(QFile::encodeName(path));
    Entry(*this, "saveReplayAction")->trigger();
  }
};

// What a refusal's row makes of the good replay file's bytes.
using SpoilReplay = std::function<QByteArray(const QByteArray& good)>;

}  // namespace

Q_DECLARE_METATYPE(SpoilReplay)

class ReplayTest : public QObject {
  Q_OBJECT

 private slots:
  // Saved through the menu and opened in a fresh window, whose listed folder holds the cartridge
  // under another name beside a decoy: the game is paused at the replay's start, and frame
  // forward to the end, a step back and a reverse continue give the saving session's states.
  void SavedAndOpenedInAFreshWindowGivesTheSessionBack() {
    QTemporaryDir kept;
    const QString path = QDir(kept.path()).filePath(QStringLiteral("session.tandra-replay"));
    Machine end, oneBack;
    {
      PlayingForReplays t;
      t.Play();
      std::set<debug::CallKind> kinds;
      const debug::CallList& calls = t.Host().Debugger().Recorded.Calls();
      for (uint64_t call = 0; call < calls.size(); ++call) kinds.insert(calls.Kind(call));
      QCOMPARE(kinds, (std::set{debug::CallKind::Frame, debug::CallKind::Step, debug::CallKind::PartialFrame}));
      t.Ui().gameMenu->popup(QPoint(0, 0));
      t.Ui().gameMenu->hide();
      QVERIFY(Entry(t, "saveReplayAction")->isEnabled());
      t.SaveReplay(path);
      QVERIFY2(t.Boxes.Messages.empty(), qPrintable(FirstText(t.Boxes)));
      QCOMPARE(t.Note(), QStringLiteral("Saved the replay"));
      QCOMPARE(t.Boxes.ReplayDialogs.size(), size_t(1));
      QVERIFY(t.Boxes.ReplayDialogs[0].Saving);
      QVERIFY2(t.Boxes.ReplayDialogs[0].Path.startsWith(t.Folder().filePath(QStringLiteral("count "))) &&
                   t.Boxes.ReplayDialogs[0].Path.endsWith(QStringLiteral(".tandra-replay")),
               qPrintable(t.Boxes.ReplayDialogs[0].Path));
      end = t.State();
      QVERIFY(t.Host().StepBack());
      oneBack = t.State();
    }

    WindowUnderTest u;
    WriteCartridge(u.Folder(), QStringLiteral("decoy.gb"), FrameCounterProgram(), 'T', 0x42);
    WriteCartridge(u.Folder(), QStringLiteral("renamed.gb"), FrameCounterProgram());
    OpenReplayFromMenu(u, path);
    QVERIFY2(u.Boxes.Messages.empty(), qPrintable(FirstText(u.Boxes)));
    QVERIFY(u.Boxes.ChoiceFolders.isEmpty());  // found without asking
    EmulatorHost& host = u.Window->Emulator();
    QCOMPARE(ReadMem(host.State(), 0x0150), 0);
    QVERIFY(!u.Window->FrameTimer().Enabled());
    QVERIFY(u.Ui().powerLed->isVisible());
    const debug::Timeline& timeline = host.Debugger().Recorded;
    QVERIFY(timeline.Position() == timeline.Oldest());
    QCOMPARE(host.State().PC, 0x0100);

    while (host.FrameForward()) {
    }
    QVERIFY(timeline.AtEnd());
    QVERIFY(host.State() == end);
    QVERIFY(host.StepBack());
    QVERIFY(host.State() == oneBack);
    debug::StopSettings breakpoint;
    breakpoint.Place = "$0105";
    const Result<debug::Stop> stop = debug::MakeStop(breakpoint, {});
    QVERIFY(stop.Ok());
    debug::AddStop(host.Debugger().Stops, stop.Value());
    host.ReverseContinue();
    QCOMPARE(host.State().PC, 0x0105);
    QVERIFY(timeline.Position() < timeline.End());
  }

  // Opened over the running game, the replay is made for its cartridge: what was played after
  // the save goes, and the end is the saved one again.
  void OpenedOverTheRunningGame() {
    PlayingForReplays t;
    t.Play();
    const QString path = t.Folder().filePath(QStringLiteral("run.tandra-replay"));
    t.SaveReplay(path);
    const Machine end = t.State();
    for (int i = 0; i < 3; ++i) t.Frame();
    t.Window->Emulator().Run();
    OpenReplayFromMenu(t, path);
    QVERIFY2(t.Boxes.Messages.empty(), qPrintable(FirstText(t.Boxes)));
    QVERIFY(!t.Window->FrameTimer().Enabled());
    QCOMPARE(t.Note(), QStringLiteral("Opened the replay"));
    QCOMPARE(t.State().PC, 0x0100);
    while (t.Host().FrameForward()) {
    }
    QVERIFY(t.State() == end);
  }

  // Each refusal is a "Tandra" box naming the file and the reason; the game, its timeline and its
  // timer stay exactly as they were.
  void RefusedReplayLeavesTheGame_data() {
    QTest::addColumn<SpoilReplay>("spoil");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another cartridge") << SpoilReplay([](const QByteArray& good) {
      files::Sha1Digest other{};
      other.fill(7);
      const QByteArray body = good.mid(files::EnvelopeHeaderBytes, good.size() - files::EnvelopeBytes);
      const std::vector<uint8_t> sealed =
          files::Seal({"TANDRARP", 2, "replay"}, other,
                      {reinterpret_cast<const uint8_t*>(body.constData()), size_t(body.size())});
      return QByteArray(reinterpret_cast<const char*>(sealed.data()), qsizetype(sealed.size()));
    }) << "it was made for another cartridge";
    QTest::newRow("a newer format") << SpoilReplay([](const QByteArray& good) {
      QByteArray newer = good;
      newer[8] = 3;
      return newer;
    }) << "it was made by a newer Tandra (replay format 3; this one reads format 2 and older)";
    QTest::newRow("cut short") << SpoilReplay([](const QByteArray& good) { return good.left(good.size() - 100); })
                               << "it is cut short";
    QTest::newRow("altered") << SpoilReplay([](const QByteArray& good) {
      QByteArray altered = good;
      const qsizetype at = files::EnvelopeHeaderBytes + 100;
      altered[at] = char(altered[at] ^ 1);
      return altered;
    }) << "it is damaged: its checksum does not match its contents";
    QTest::newRow("not a replay") << SpoilReplay([](const QByteArray&) { return QByteArray(100, 'x'); })
                                  << "it is not a Tandra replay file";
  }
  void RefusedReplayLeavesTheGame() {
    QFETCH(SpoilReplay, spoil);
    QFETCH(QString, reason);
    PlayingForReplays t;
    t.Play();
    const QString good = t.Folder().filePath(QStringLiteral("good.tandra-replay"));
    t.SaveReplay(good);
    t.Frame();
    const QString bad = t.Folder().filePath(QStringLiteral("bad.tandra-replay"));
    Overwrite(bad, spoil(Contents(good)));
    t.Window->Emulator().Run();
    const Machine before = t.State();
    const uint64_t calls = t.Host().Debugger().Recorded.Calls().size();

    OpenReplayFromMenu(t, bad);
    QCOMPARE(t.Boxes.Messages.size(), size_t(1));
    QCOMPARE(t.Boxes.Messages[0].Title, QStringLiteral("Tandra"));
    const QString& text = t.Boxes.Messages[0].Text;
    QVERIFY2(text.startsWith(QStringLiteral("Cannot load the replay \"%1\": %2").arg(bad, reason)) &&
                 text.endsWith(QLatin1Char('.')),
             qPrintable(text));
    QVERIFY(t.State() == before);
    QCOMPARE(t.Host().Debugger().Recorded.Calls().size(), calls);
    QVERIFY(t.Host().Debugger().Recorded.AtEnd());
    QVERIFY(t.Window->FrameTimer().Enabled());
    t.Window->Emulator().Halt();
  }

  // With no game, a replay whose cartridge the folder does not hold asks for it; another one
  // chosen is refused, and the window stays without a game.
  void NoGameAsksForTheCartridgeAndRefusesAnother() {
    QTemporaryDir kept;
    const QString path = QDir(kept.path()).filePath(QStringLiteral("r.tandra-replay"));
    {
      PlayingForReplays t;
      t.Play();
      t.SaveReplay(path);
    }
    WindowUnderTest u;
    WriteCartridge(u.Folder(), QStringLiteral("other.gb"), FrameCounterProgram(), 'T', 0x42);
    u.Ui().gameMenu->popup(QPoint(0, 0));
    u.Ui().gameMenu->hide();
    QVERIFY(!Entry(u, "saveReplayAction")->isEnabled());
    u.Boxes.Chosen.push_back(QFile::encodeName(u.Folder().filePath(QStringLiteral("other.gb"))));
    OpenReplayFromMenu(u, path);
    QCOMPARE(u.Boxes.ChoiceFolders, QStringList{QDir::currentPath()});
    QCOMPARE(u.Boxes.Messages.size(), size_t(1));
    QCOMPARE(u.Boxes.Messages[0].Text,
             QStringLiteral("Cannot load the replay \"%1\": it was made for another cartridge.").arg(path));
    QVERIFY(!u.Window->Emulator().CartridgeSha1());
    QVERIFY(!u.Ui().powerLed->isVisible());
  }

  // The program's own dialogs: the save dialog offers the cartridge's name and the time in the
  // cartridge's folder and gives a name typed without its ending the replay ending; the open
  // dialog takes it back; a refusal comes in the real "Tandra" box.
  void RealDialogs() {
    WindowUnderTest t(BoxKind::Real);
    WriteCartridge(t.Folder(), QStringLiteral("count.gb"), FrameCounterProgram());
    t.StartFromList(QStringLiteral("count"));
    t.Window->Emulator().Halt();
    for (int i = 0; i < 3; ++i) t.Window->FrameTimer().Tick();
    const Machine end = t.Window->Emulator().State();
    ModalBoxWorker worker;
    QString offered;
    const auto typeName = [&worker](const QString& name, QString* selected = nullptr) {
      worker.Actions.push_back([name, selected](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        QVERIFY(dialog);
        if (selected) *selected = dialog->selectedFiles().value(0);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(name);
      });
    };
    typeName(QStringLiteral("mine"), &offered);
    Entry(t, "saveReplayAction")->trigger();
    QVERIFY2(worker.Texts.isEmpty(), qPrintable(worker.Texts.join('\n')));
    QVERIFY2(offered.startsWith(t.Folder().filePath(QStringLiteral("count "))) &&
                 offered.endsWith(QStringLiteral(".tandra-replay")),
             qPrintable(offered));
    const QString mine = t.Folder().filePath(QStringLiteral("mine.tandra-replay"));
    QVERIFY(QFileInfo::exists(mine));

    for (int i = 0; i < 2; ++i) t.Window->FrameTimer().Tick();
    typeName(QStringLiteral("mine.tandra-replay"));
    Entry(t, "openReplayAction")->trigger();
    QVERIFY2(worker.Texts.isEmpty(), qPrintable(worker.Texts.join('\n')));
    QCOMPARE(t.Window->Emulator().State().PC, 0x0100);
    while (t.Window->Emulator().FrameForward()) {
    }
    QVERIFY(t.Window->Emulator().State() == end);

    Overwrite(t.Folder().filePath(QStringLiteral("bad.tandra-replay")), QByteArray("not one"));
    typeName(QStringLiteral("bad.tandra-replay"));
    Entry(t, "openReplayAction")->trigger();
    QCOMPARE(worker.Texts, QStringList{QStringLiteral("Cannot load the replay \"%1\": it is not a Tandra replay file.")
                                           .arg(t.Folder().filePath(QStringLiteral("bad.tandra-replay")))});
    QVERIFY(t.Window->Emulator().State() == end);
  }

  // tandra --replay FILE CARTRIDGE: the cartridge starts paused at the replay's start, its
  // folder the current one; a replay file that is not there is named in a box and the window
  // opens with no game.
  void StartUpOpensTheReplay() {
    QTemporaryDir kept;
    const QString path = QDir(kept.path()).filePath(QStringLiteral("r.tandra-replay"));
    Machine end;
    {
      PlayingForReplays t;
      t.Play();
      t.SaveReplay(path);
      end = t.State();
    }
    QTemporaryDir scratch;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(scratch.path()));
    QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("games")));
    WriteCartridge(QDir(scratch.filePath(QStringLiteral("games"))), QStringLiteral("count.gb"), FrameCounterProgram());
    ScriptedDialogs boxes;
    SplashBox splash;
    {
      std::unique_ptr<MainWindow> window =
          StartUp(splash, &boxes, QByteArray("games/count.gb"), nullptr, QFile::encodeName(path));
      QVERIFY2(boxes.Messages.empty(), qPrintable(FirstText(boxes)));
      QVERIFY(!window->FrameTimer().Enabled());
      QCOMPARE(QDir::currentPath(), QDir(scratch.filePath(QStringLiteral("games"))).canonicalPath());
      while (window->Emulator().FrameForward()) {
      }
      QVERIFY(window->Emulator().State() == end);
    }
    QVERIFY(QDir::setCurrent(scratch.path()));
    {
      std::unique_ptr<MainWindow> window =
          StartUp(splash, &boxes, QByteArray("games/count.gb"), nullptr, QByteArray("missing.tandra-replay"));
      QCOMPARE(boxes.Messages.size(), size_t(1));
      QVERIFY2(boxes.Messages[0].Text.startsWith(QStringLiteral("Cannot load the replay \"missing.tandra-replay\": ")),
               qPrintable(boxes.Messages[0].Text));
      QVERIFY(!window->Emulator().CartridgeSha1());
      QCOMPARE(QDir::currentPath(), QDir(scratch.path()).canonicalPath());
    }
    QDir::setCurrent(previous);
  }
};

TANDRA_WINDOW_TEST(ReplayTest, "replay");
#include "replay_test.moc"
