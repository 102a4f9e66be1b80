// The desktop program's command line: what each line asks for, and what the program itself does
// with the lines it answers without a window.

#include <unistd.h>

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "shell/command_line.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

// Tests the command line at two levels: some slots call ReadCommandLine directly and compare the
// fields of its result, others start the built program TANDRA_PROGRAM as a child process and
// compare its exit status, output and files. Each slot ending in _data fills a table, and Qt Test
// runs the slot of the same name once for each row, which takes its values back by column name
// with QFETCH. Column names and types must therefore agree between the two slots. The metatype
// declared here is what lets an Action be a column. Rows share no state: each one reads a fresh
// line or starts its own process.
Q_DECLARE_METATYPE(tandra::CommandLine::Action)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void Reading_data() {
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("wanted");
    // The marker keeps two results apart that would otherwise look alike: no path at all, and a
    // path that was given but is an empty string.
    QTest::addColumn<QString>("path");  // "(none)": no path
    // A piece of text the error has to contain; an empty cell means the line must give no error.
    QTest::addColumn<QString>("inError");
    const QString none = QStringLiteral("(none)");
    QTest::newRow("nothing") << QStringList{} << Action::OpenWindow << none << "";
    QTest::newRow("a folder") << QStringList{"games"} << Action::OpenWindow << "games" << "";
    QTest::newRow("a cartridge") << QStringList{"/x/demo.GB"} << Action::OpenWindow << "/x/demo.GB" << "";
    // An empty argument still counts as a path, so Path holds an empty string here and not
    // "(none)".
    QTest::newRow("an empty path") << QStringList{""} << Action::OpenWindow << "" << "";
    QTest::newRow("a lone dash is a path") << QStringList{"-"} << Action::OpenWindow << "-" << "";
    QTest::newRow("after -- a path") << QStringList{"--", "--help"} << Action::OpenWindow << "--help" << "";
    QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << none << "";
    QTest::newRow("-h after a path") << QStringList{"a.gb", "-h"} << Action::ShowHelp << none << "";
    QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << none << "";
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << Action::ShowHelp << none << "";
    // Read without the second parameter, -platform is an unknown option, which alone would be
    // refused; a request for the version comes before that refusal.
    QTest::newRow("version beside an unknown option") << QStringList{"-platform", "x", "--version"}
                                                      << Action::ShowVersion << none << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::Refuse << none << "--bogus";
    QTest::newRow("-v is not --version") << QStringList{"-v"} << Action::Refuse << none << "-v";
    QTest::newRow("two paths") << QStringList{"a.gb", "b.gb"} << Action::Refuse << none << "not 2";
    // After -- the argument -b is a path like a, so the line has two paths and is refused for
    // their number, not for an unknown option.
    QTest::newRow("a path and an option after --") << QStringList{"a", "--", "-b"} << Action::Refuse << none
                                                   << "not 2";
  }

  void Reading() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, wanted);
    QFETCH(QString, path);
    QFETCH(QString, inError);
    const CommandLine line = ReadCommandLine(arguments);
    QCOMPARE(line.Wanted, wanted);
    QCOMPARE(line.Path.value_or(QStringLiteral("(none)")), path);
    // Needed beside the next check, because every string contains the empty string: a row that
    // expects no error would otherwise pass with any error at all.
    QCOMPARE(line.Error.isEmpty(), inError.isEmpty());
    QVERIFY2(line.Error.contains(inError), qPrintable(line.Error));
  }

  // The rows vary where --reset-settings stands in the line. It takes no value, so an argument
  // after it remains the path.
  void ResetOption_data() {
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("wanted");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("path");
    QTest::newRow("not asked") << QStringList{"a.gb"} << Action::OpenWindow << false << "a.gb";
    QTest::newRow("alone") << QStringList{"--reset-settings"} << Action::OpenWindow << true << "(none)";
    QTest::newRow("with a path after it") << QStringList{"--reset-settings", "games"} << Action::OpenWindow << true
                                          << "games";
    QTest::newRow("with a path before it") << QStringList{"a.gb", "--reset-settings"} << Action::OpenWindow << true
                                           << "a.gb";
    QTest::newRow("after -- a path") << QStringList{"--", "--reset-settings"} << Action::OpenWindow << false
                                     << "--reset-settings";
    // ResetSettings says that the option was in the line, whatever action wins: it is true here
    // although no window is to be opened.
    QTest::newRow("help wins") << QStringList{"--reset-settings", "--help"} << Action::ShowHelp << true << "(none)";
  }

  // --reset-settings opens the window as usual, the saved settings forgotten first.
  void ResetOption() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, wanted);
    QFETCH(bool, reset);
    QFETCH(QString, path);
    const CommandLine line = ReadCommandLine(arguments);
    QCOMPARE(line.Wanted, wanted);
    QCOMPARE(line.ResetSettings, reset);
    QCOMPARE(line.Path.value_or(QStringLiteral("(none)")), path);
    QVERIFY(line.Error.isEmpty());
  }

  // --replay takes the argument after it as its file, and needs a cartridge besides.
  void ReplayOption_data() {
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("wanted");
    QTest::addColumn<QString>("replay");  // "(none)": no replay
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("inError");
    const QString none = QStringLiteral("(none)");
    QTest::newRow("a replay and its cartridge") << QStringList{"--replay", "r.tandra-replay", "g.gb"} << Action::OpenWindow
                                                << "r.tandra-replay" << "g.gb" << "";
    QTest::newRow("the cartridge first") << QStringList{"g.gb", "--replay", "r"} << Action::OpenWindow << "r" << "g.gb" << "";
    // The argument after --replay is taken as it stands, even with a leading dash, so -r is the
    // replay file and not an unknown option.
    QTest::newRow("a file named like an option") << QStringList{"--replay", "-r", "g.gb"} << Action::OpenWindow << "-r"
                                                 << "g.gb" << "";
    // A refused line keeps the replay it had read but gives no path. The rows below that are
    // refused follow the same rule: with two replays, the first one, a, is the one kept.
    QTest::newRow("no cartridge") << QStringList{"--replay", "r"} << Action::Refuse << "r" << none
                                  << "--replay r needs the cartridge it was made for";
    QTest::newRow("no file") << QStringList{"g.gb", "--replay"} << Action::Refuse << none << none
                             << "--replay needs a replay file and its cartridge";
    QTest::newRow("two replays") << QStringList{"--replay", "a", "--replay", "b", "g.gb"} << Action::Refuse << "a"
                                 << none << "one --replay at most";
    QTest::newRow("two cartridges") << QStringList{"--replay", "r", "a.gb", "b.gb"} << Action::Refuse << "r" << none
                                    << "not 2";
    QTest::newRow("after -- a path") << QStringList{"--", "--replay"} << Action::OpenWindow << none << "--replay" << "";
  }
  // Checks the replay file and the cartridge path separately, since their order in the line is
  // free, and then that the error fits the row.
  void ReplayOption() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, wanted);
    QFETCH(QString, replay);
    QFETCH(QString, path);
    QFETCH(QString, inError);
    const CommandLine line = ReadCommandLine(arguments);
    QCOMPARE(line.Wanted, wanted);
    QCOMPARE(line.Replay.value_or(QStringLiteral("(none)")), replay);
    // ReplayIndex is the place of the file in the list as passed in: for g.gb, --replay, r it must
    // be 2. An index outside the list makes value() return an empty string, so a wrong one fails
    // the comparison instead of stopping the test.
    if (line.Replay) QCOMPARE(arguments.value(line.ReplayIndex), replay);
    QCOMPARE(line.Path.value_or(QStringLiteral("(none)")), path);
    // The empty case has its own branch because contains() is true for an empty text and would let
    // an unexpected error through.
    QVERIFY2(inError.isEmpty() ? line.Error.isEmpty() : line.Error.contains(inError), qPrintable(line.Error));
  }

  // Read before Qt has taken its own options, the line passes over those and their values, and
  // refuses anything else that looks like an option.
  void ReadingBeforeQt_data() {
    using Action = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("wanted");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("inError");
    const QString none = QStringLiteral("(none)");
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << Action::Refuse << none << "unknown option --bogus";
    // Both -style and fusion are passed over, which leaves a.gb as the one path, at index 2 of the
    // list.
    QTest::newRow("Qt's option and its value") << QStringList{"-style", "fusion", "a.gb"} << Action::OpenWindow << "a.gb"
                                               << "";
    // A value joined with = uses up no further argument, and --reverse takes none, so g is left as
    // the path.
    QTest::newRow("with two dashes and =") << QStringList{"--platform=offscreen", "--reverse", "g"} << Action::OpenWindow
                                           << "g" << "";
    QTest::newRow("X11's") << QStringList{"-display", ":1", "-name", "x", "-sync"} << Action::OpenWindow << none << "";
    // The title t belongs to -qwindowtitle. Only a and b are counted, hence "not 2"; if the value
    // were taken for a path, the count would be 3.
    QTest::newRow("its value is no path") << QStringList{"-qwindowtitle", "t", "a", "b"} << Action::Refuse << none
                                          << "not 2";
    QTest::newRow("an unknown one after Qt's") << QStringList{"-style", "fusion", "-bogus"} << Action::Refuse << none
                                               << "unknown option -bogus";
    QTest::newRow("the help still wins") << QStringList{"--bogus", "--help"} << Action::ShowHelp << none << "";
    QTest::newRow("after -- a path") << QStringList{"--", "-style"} << Action::OpenWindow << "-style" << "";
  }
  // The second parameter, true, is what makes the reading pass over Qt's options; the slots above
  // leave it out, and there -platform counts as unknown.
  void ReadingBeforeQt() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, wanted);
    QFETCH(QString, path);
    QFETCH(QString, inError);
    const CommandLine line = ReadCommandLine(arguments, true);
    QCOMPARE(line.Wanted, wanted);
    QCOMPARE(line.Path.value_or(QStringLiteral("(none)")), path);
    // PathIndex counts in the full list, with the options and values that were passed over, so
    // that the caller can find the same argument again.
    if (line.Path) QCOMPARE(arguments.value(line.PathIndex), path);
    QVERIFY2(inError.isEmpty() ? line.Error.isEmpty() : line.Error.contains(inError), qPrintable(line.Error));
  }

  // The help names both cartridge endings the program takes and every option it reads, each of
  // which the reading takes for an option rather than a path.
  void HelpNamesWhatIsAccepted() {
    const QString help = HelpText();
    for (const char* ending : {"*.gb", "*.sgb", "any letter case"}) QVERIFY2(help.contains(ending), ending);
    for (const QString option : {"-h", "--help", "--version", "--reset-settings", "--replay", "--"}) {
      // The option must stand between spaces or commas. A plain search for -- would be satisfied
      // by the start of --help, and one for --replay by a longer word that begins with it.
      const QRegularExpression listed(QStringLiteral("[ ,]%1[ ,]").arg(QRegularExpression::escape(option)));
      QVERIFY2(help.contains(listed), qPrintable(option));
      // Each option is read alone in its line. Were it not recognised as an option but taken for a
      // path, Path would hold it; the action may differ, as --replay alone is refused.
      QVERIFY2(!ReadCommandLine({option}).Path, qPrintable(option));
    }
  }

  // The real program: the help and the version need no display; a refused line says why on
  // standard error, exits with status 2 and opens no window (it would never exit otherwise).
  void Program_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");  // offscreen, or none at all
    QTest::addColumn<int>("status");
    // The beginning of standard output, as the help goes on after its first line. The error column
    // is the end of standard error, so a row can leave out the first words. An empty cell in
    // either means that the stream must stay empty.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::newRow("help") << QStringList{"--help"} << false << 0 << "usage: tandra [--reset-settings] [FOLDER | CARTRIDGE]\n" << "";
    QTest::newRow("version") << QStringList{"--version"} << false << 0 << "tandra " TANDRA_VERSION "\n" << "";
    QTest::newRow("version after a missing path") << QStringList{"missing.gb", "--version"} << false << 0
                                                  << "tandra " TANDRA_VERSION "\n" << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 2 << ""
                                    << "tandra: unknown option --bogus (see --help)\n";
    QTest::newRow("unknown option, no display") << QStringList{"--bogus"} << false << 2 << ""
                                                << "tandra: unknown option --bogus (see --help)\n";
    // Qt's options are passed over here too, with no display to start Qt on: the complaint has to
    // be about the two paths and not about -style or a missing display.
    QTest::newRow("two paths, no display") << QStringList{"-style", "fusion", "a", "b"} << false << 2 << ""
                                           << "not 2 (see --help)\n";
    QTest::newRow("a replay without its cartridge") << QStringList{"--replay", "r.tandra-replay"} << true << 2 << ""
                                                    << "needs the cartridge it was made for: --replay FILE CARTRIDGE (see --help)\n";
    QTest::newRow("Qt's own option is taken, the rest refused") << QStringList{"-style", "fusion", "a", "b"} << true
                                                                 << 2 << "" << "not 2 (see --help)\n";
  }

  // Runs the program to its end with the row's arguments and compares how it ended and what it
  // wrote to each stream.
  void Program() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits the test's own environment, so the display variables are taken out first;
    // otherwise a row without a display could still find the one the tests run on.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    if (display) environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(TANDRA_PROGRAM, arguments);
    // A program that stays open fails here after 20 seconds instead of holding up the whole test
    // run.
    QVERIFY(program.waitForFinished(20000));
    // Comes before the exit code, which means something only if the program ended normally and did
    // not crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QString shown = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString complaint = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(output.isEmpty() ? shown.isEmpty() : shown.startsWith(output), qPrintable(shown));
    QVERIFY2(error.isEmpty() ? complaint.isEmpty() : complaint.endsWith(error), qPrintable(complaint));
    if (status == 2) QVERIFY2(complaint.count(QLatin1Char('\n')) == 1, qPrintable(complaint));  // one line
  }

  // A program started with standard output closed answers --version into /dev/null, as with it
  // sent there: nothing it opens takes the stream's place.
  void ClosedStandardStreams_data() {
    QTest::addColumn<QStringList>("arguments");
    // Descriptor numbers: 0 is standard input, 1 standard output, 2 standard error.
    QTest::addColumn<QList<int>>("closed");
    QTest::newRow("--version, output closed") << QStringList{"--version"} << QList<int>{1};
    QTest::newRow("--help, every stream closed") << QStringList{"--help"} << QList<int>{0, 1, 2};
  }

  // With the streams closed there may be nothing to read back, so the test rests on a normal end
  // with status 0.
  void ClosedStandardStreams() {
    QFETCH(QStringList, arguments);
    QFETCH(QList<int>, closed);
    QProcess program;
    // The function runs in the child, after QProcess has set up its streams and before the program
    // is loaded, so the test's own descriptors stay open. A newly opened file gets the lowest free
    // number: with 1 closed, the first file opened could become standard output and receive the
    // text.
    program.setChildProcessModifier([closed] {
      for (int fd : closed) ::close(fd);
    });
    program.start(TANDRA_PROGRAM, arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
  }

  // The real program started with a settings file that Qt's reader would wait on for ever or go
  // down too deep into: it moves the file aside unread, says so in one line and opens its window
  // with the defaults. Once the window is painted it removes the stale temporaries that saves of
  // slots ended part way left, which tells the test that the start is over.
  void StartsPastABadSettingsFile_data() {
    QTest::addColumn<QString>("kind");  // MakeBadSettingsFile's, or "good"
    QTest::addColumn<bool>("reset");
    QTest::newRow("a good file") << "good" << false;
    QTest::newRow("a good file, reset") << "good" << true;
    QTest::newRow("a pipe") << "pipe" << false;
    QTest::newRow("a pipe, reset") << "pipe" << true;
    QTest::newRow("nested values, 2.6 MB") << "nested" << false;
    QTest::newRow("nested values, 240 KB") << "nested small" << false;
    QTest::newRow("nested values, 240 KB, reset") << "nested small" << true;
    QTest::newRow("unreadable") << "unreadable" << false;
  }

  // Builds a private home folder with the settings file and two slot temporaries, starts the
  // program in it, waits for the sign that the start is over, kills it and then examines what it
  // said and left behind.
  void StartsPastABadSettingsFile() {
    QFETCH(QString, kind);
    QFETCH(bool, reset);
    QTemporaryDir home;
    const QDir folder(home.path());
    for (const char* made : {"config/tandra", "runtime", "data/tandra/states/0123456789abcdef0123456789abcdef01234567"}) {
      QVERIFY(folder.mkpath(made));
    }
    // The XDG rules want the runtime folder open to its owner alone, and Qt complains about other
    // permissions.
    QVERIFY(QFile::setPermissions(folder.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner));
    const QString settings = folder.filePath("config/tandra/tandra.conf");
    const QByteArray good = "[window]\nzoom=2\n";
    if (kind == "good") {
      Overwrite(settings, good);
    } else {
      QVERIFY(MakeBadSettingsFile(settings, kind));
    }
    const QString slotFolder = folder.filePath("data/tandra/states/0123456789abcdef0123456789abcdef01234567");
    // Two temporaries that differ in age: this one is set back 120 seconds below, the other keeps
    // the present time. The program has to remove the old one and leave the new one, which could
    // belong to a save still going on.
    const QString stale = slotFolder + "/.slot-1.state.Ab12Cd";
    const QString fresh = slotFolder + "/.slot-2.state.Ab12Cd";
    Overwrite(stale, "state");
    Overwrite(fresh, "state");
    QFile staleFile(stale);
    QVERIFY(staleFile.open(QIODevice::ReadWrite));
    QVERIFY(staleFile.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    staleFile.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // HOME and the XDG folders all point into the temporary folder, so the program finds the files
    // made above and does not touch the settings or saved states of whoever runs the tests.
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    environment.insert("XDG_DATA_HOME", folder.filePath("data"));
    environment.insert("XDG_CACHE_HOME", folder.filePath("cache"));
    environment.insert("XDG_RUNTIME_DIR", folder.filePath("runtime"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.start(TANDRA_PROGRAM, reset ? QStringList{"--reset-settings"} : QStringList{});
    QVERIFY(program.waitForStarted(20000));
    // Also stops waiting when the program ends, so a crash at the start is reported at once by the
    // next check and not after the full 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stale) || program.state() != QProcess::Running, 60000);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(QFileInfo::exists(fresh));
    // The program would go on running with its window open. Killing it runs none of its closing
    // code, so the settings file is seen as the start left it.
    program.kill();
    QVERIFY(program.waitForFinished(20000));

    QStringList said;
    for (const QString& line : QString::fromLocal8Bit(program.readAllStandardError()).split('\n')) {
      // Standard error can also carry messages from Qt or the platform; just the program's own
      // lines are counted.
      if (line.startsWith("tandra")) said << line;
    }
    if (kind == "good") {
      QCOMPARE(said, QStringList());
      // A good file stays byte for byte as it was, or is left empty by a reset. Neither case is
      // worth a message.
      QCOMPARE(Contents(settings), reset ? QByteArray() : good);
      return;
    }
    QCOMPARE(said.size(), 1);
    // The reason in the brackets depends on the kind of file, so the text is checked around it:
    // the file's path before, the new name and the defaults after.
    QVERIFY2(said[0].startsWith(QStringLiteral("tandra: the settings file '%1' is not read (").arg(settings)),
             qPrintable(said[0]));
    QVERIFY2(said[0].endsWith(QStringLiteral("): it is moved to '%1.bad' and the defaults are used").arg(settings)),
             qPrintable(said[0]));
    // exists() follows links and is false for one whose target is absent, so a link is accepted by
    // being a link.
    QVERIFY(QFileInfo(settings + ".bad").isSymLink() || QFileInfo::exists(settings + ".bad"));
  }
};

TANDRA_WINDOW_TEST(CommandLineTest, "command_line");
#include "command_line_test.moc"
