#pragma once
// The desktop program's command line: at most one folder or cartridge file to open, a replay
// to open with its cartridge, or a request for the help or the version, which are answered
// without opening a window.

#include <QString>
#include <QStringList>
#include <optional>

namespace tandra {

struct CommandLine {
  enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
  Action Wanted = Action::OpenWindow;
  std::optional<QString> Path;  // the folder or cartridge file to open; none: the current folder
  // The place of Path among the arguments, so that its bytes can be taken from there: a name
  // that is not valid in the locale's encoding does not survive the QString.
  int PathIndex = -1;
  QString Error;                // why the line was refused
  bool ResetSettings = false;   // --reset-settings: forget the saved settings before the window opens
  // --replay FILE: the replay to open, for the cartridge file Path, and its place among the
  // arguments, as PathIndex is.
  std::optional<QString> Replay;
  int ReplayIndex = -1;
};

// Reads the arguments that follow the program's name. --help and --version win over anything
// else on the line, so that they answer even beside an option only Qt knows; after "--" every
// argument is a path. The argument after --replay is its file, whatever it looks like.
// withQtOptions: the line as the program was given it, before Qt has taken its own options
// (QtOptionLength): those are passed over, with the values they take, and anything else that
// looks like an option is refused, so that a bad line is answered without a display.
CommandLine ReadCommandLine(const QStringList& arguments, bool withQtOptions = false);

// How many arguments from index on are one of Qt's own options, which every Qt program takes
// (-style fusion, -platform=xcb, --reverse): 1 or 2 (with its value), or 0 for none.
int QtOptionLength(const QStringList& arguments, int index);

QString HelpText();
QString VersionText();

}  // namespace tandra
