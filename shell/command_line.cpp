/*
 * Turns the program's arguments into a CommandLine without opening or checking any file.
 * ReadCommandLine goes over the arguments once, noting paths, requests and the first unknown
 * option, and judges the line only after the loop. That lets a request for help at the end of the
 * line still win over an error before it. When asked to, it lets QtOptionLength say how many
 * arguments to pass over as Qt's own.
 */
#include "shell/command_line.h"

namespace tandra {

// The index must lie within arguments. Both dashed forms are reduced to the bare name and looked
// up: "--style" followed by "fusion" gives 2, "-platform=xcb" gives 1, and "fusion" by itself
// gives 0.
int QtOptionLength(const QStringList& arguments, int index) {
  // QApplication's, QGuiApplication's and the X11 platform's options, as their documentation
  // names them; Qt takes each with one dash or two.
  static const QStringList withValue = {
      QStringLiteral("style"),         QStringLiteral("stylesheet"), QStringLiteral("platform"),
      QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"), QStringLiteral("plugin"),
      QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"),
      QStringLiteral("session"),       QStringLiteral("display"),    QStringLiteral("geometry"),
      QStringLiteral("title"),         QStringLiteral("name"),       QStringLiteral("visual"),
      QStringLiteral("ncols"),         QStringLiteral("cmap"),       QStringLiteral("qmljsdebugger"),
      QStringLiteral("dialogs"),       QStringLiteral("fontengine"),
  };
  // These match only as a bare name, so "-sync=1" is not taken for one of Qt's options.
  static const QStringList alone = {
      QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
      QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
  };
  QString option = arguments[index];
  // A lone "--" shrinks to an empty name here, matches neither list and gives 0, which leaves it
  // to the caller as the end of the options.
  if (option.startsWith(QLatin1String("--"))) option.remove(0, 1);
  if (!option.startsWith(QLatin1Char('-'))) return 0;
  option.remove(0, 1);
  if (alone.contains(option)) return 1;
  const qsizetype equals = option.indexOf(QLatin1Char('='));
  if (equals > 0 && withValue.contains(option.left(equals))) return 1;
  // A value option at the very end counts as 1, so the caller's index cannot run past the list.
  if (withValue.contains(option)) return index + 1 < arguments.size() ? 2 : 1;
  return 0;
}

CommandLine ReadCommandLine(const QStringList& arguments, bool withQtOptions) {
  CommandLine line;
  QStringList paths;
  QString unknownOption;
  QString replayProblem;
  bool optionsEnded = false;
  for (int index = 0; index < arguments.size(); ++index) {
    const QString& argument = arguments[index];
    // This test stands first so that after "--" even "-h" is a path. A single "-" is a path as
    // well.
    if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
      // Only the first path sets the index, to agree with paths.front() below.
      if (paths.isEmpty()) line.PathIndex = index;
      paths << argument;
    } else if (const int qtOption = withQtOptions ? QtOptionLength(arguments, index) : 0; qtOption > 0) {
      // The loop adds one itself: for "-style fusion" at index 0 the length 2 moves index to 1,
      // and the next round reads argument 2.
      index += qtOption - 1;
    } else if (argument == QLatin1String("--")) {
      optionsEnded = true;
    } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
      line.Wanted = CommandLine::Action::ShowHelp;
    } else if (argument == QLatin1String("--version")) {
      // Help wins over the version in either order: it overwrites an earlier --version, and a
      // later one does not replace it.
      if (line.Wanted != CommandLine::Action::ShowHelp) line.Wanted = CommandLine::Action::ShowVersion;
    } else if (argument == QLatin1String("--reset-settings")) {
      line.ResetSettings = true;
    } else if (argument == QLatin1String("--replay")) {
      if (index + 1 == arguments.size()) {
        replayProblem = QStringLiteral("--replay needs a replay file and its cartridge: --replay FILE CARTRIDGE");
      } else if (line.Replay) {
        // The file after a second --replay is not consumed and may land among the paths;
        // replayProblem is therefore checked before the number of paths.
        replayProblem = QStringLiteral("one --replay at most");
      } else {
        // Stepping index onto the file keeps the loop from reading it as an option or a path: with
        // --replay at 1, ReplayIndex is 2 and the loop goes on at 3.
        line.ReplayIndex = ++index;
        line.Replay = arguments[index];
      }
    } else if (unknownOption.isEmpty()) {
      unknownOption = argument;
    }
  }
  // Help and version leave before any error is looked at, with Path unset even if PathIndex was
  // noted.
  if (line.Wanted != CommandLine::Action::OpenWindow) return line;
  // The first matching problem is the one reported, and a refused line leaves Path empty.
  if (!unknownOption.isEmpty()) {
    line.Wanted = CommandLine::Action::Refuse;
    line.Error = QStringLiteral("unknown option %1").arg(unknownOption);
  } else if (!replayProblem.isEmpty()) {
    line.Wanted = CommandLine::Action::Refuse;
    line.Error = replayProblem;
  } else if (paths.size() > 1) {
    line.Wanted = CommandLine::Action::Refuse;
    line.Error = QStringLiteral("one folder or cartridge file at most, not %1").arg(paths.size());
  } else if (line.Replay && paths.isEmpty()) {
    line.Wanted = CommandLine::Action::Refuse;
    line.Error = QStringLiteral("--replay %1 needs the cartridge it was made for: --replay FILE CARTRIDGE").arg(*line.Replay);
  } else if (!paths.isEmpty()) {
    // Exactly one path is left at this point. With none, Path stays empty and PathIndex stays -1.
    line.Path = paths.front();
  }
  return line;
}

// The text is written by hand, so a change to the options in ReadCommandLine has to be made here
// too.
QString HelpText() {
  return QStringLiteral(
      "usage: tandra [--reset-settings] [FOLDER | CARTRIDGE]\n"
      "       tandra [--reset-settings] --replay FILE CARTRIDGE\n"
      "Opens the Game Boy emulator's window. Its cartridge list shows the cartridge files\n"
      "(*.gb and *.sgb, any letter case) of FOLDER; with no path, of the folder listed last\n"
      "time, else of the current folder (of the installed demo's when that holds none).\n"
      "A CARTRIDGE file starts at once, its folder listed.\n"
      "  -h, --help          show this help\n"
      "  --version           show the version\n"
      "  --reset-settings    forget the saved settings (folder, window place, zoom, keys,\n"
      "                      gamepad layout, recent cartridges) and start with the defaults\n"
      "  --replay FILE       open the replay FILE (*.tandra-replay) made for CARTRIDGE: the\n"
      "                      cartridge starts paused at the replay's start, its whole run\n"
      "                      recorded for the debugger to step through\n"
      "  --                  take every argument after it as a path\n"
      "Qt's own options (-style, -platform, ...) are taken as well.\n");
}

// TANDRA_VERSION must be defined as a string literal, because it is joined to its neighbours at
// compile time.
QString VersionText() { return QStringLiteral("tandra " TANDRA_VERSION "\n"); }

}  // namespace tandra
