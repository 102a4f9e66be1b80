// The main window's replay files: the menu's Save Replay... and Open Replay..., and the replay
// named on the command line.

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "debug/replay_file.h"
#include "files/path_problem.h"
#include "shell/cartridge_list.h"
#include "shell/dialogs.h"
#include "shell/emulator_host.h"
#include "shell/main_window.h"
#include "shell/replay_files.h"

namespace tandra {

void MainWindow::AddReplayEntries() {
  gameMenu->addSeparator();
  saveReplayAction = gameMenu->addAction(tr("Save Re&play..."));
  saveReplayAction->setObjectName(QStringLiteral("saveReplayAction"));
  openReplayAction = gameMenu->addAction(tr("Open Repla&y..."));
  openReplayAction->setObjectName(QStringLiteral("openReplayAction"));
  connect(saveReplayAction, &QAction::triggered, this, &MainWindow::SaveReplayChosen);
  connect(openReplayAction, &QAction::triggered, this, &MainWindow::OpenReplayChosen);
  // A replay is the running game's: with none on the screen there is nothing to save.
  connect(gameMenu, &QMenu::aboutToShow, this, [this] { saveReplayAction->setEnabled(GameOnScreen()); });
}

// The game waits while the dialog and any box are open.
void MainWindow::SaveReplayChosen() {
  if (!GameOnScreen()) {
    ShowNote(tr("No game"));
    return;
  }
  frameTimer.Hold(true);
  const QString offered = QDir::current().filePath(ReplayFileName(cartridgeFileName, QDateTime::currentDateTime()));
  if (const std::optional<QByteArray> chosen = boxes->ChooseReplay(true, offered)) {
    if (const Result<void> saved = emulator->SaveReplay(chosen->toStdString()); !saved) {
      ShowNote(tr("Not saved"));
      ShowRefusal(QString::fromStdString(saved.Failure().Message));
    } else {
      ShowNote(tr("Saved the replay"));
      speedLabel->setToolTip(QFile::decodeName(*chosen));
    }
  }
  frameTimer.Hold(false);
}

// With a game on the screen the replay is opened for its cartridge; otherwise the cartridge it
// was made for is looked for among the listed folder's cartridge files, and asked for when none
// is it. A refusal or a cancel leaves the game running or paused as it was.
void MainWindow::OpenReplayChosen() {
  frameTimer.Hold(true);
  OpenReplayHeld();
  frameTimer.Hold(false);
}

void MainWindow::OpenReplayHeld() {
  const std::optional<QByteArray> chosen = boxes->ChooseReplay(false, QDir::currentPath());
  if (!chosen) return;
  if (GameOnScreen()) {
    if (const Result<void> opened = emulator->OpenReplay(chosen->toStdString()); !opened) {
      if (emulator->OpeningCancelled()) {
        ShowNote(QStringLiteral("Not opened"));
      } else {
        ShowRefusal(QString::fromStdString(opened.Failure().Message));
      }
      return;
    }
    ShowNote(tr("Opened the replay"));
    speedLabel->setToolTip(QFile::decodeName(*chosen));
    return;
  }
  const Result<files::Sha1Digest> made = debug::ReplayFileCartridge(chosen->toStdString());
  if (!made) {
    ShowRefusal(QString::fromStdString(made.Failure().Message));
    return;
  }
  std::optional<QByteArray> cartridge = FindCartridge(QByteArrayLiteral("."), made.Value());
  if (!cartridge) cartridge = boxes->ChooseCartridge(QDir::currentPath());
  if (cartridge) OpenReplay(*chosen, *cartridge);
}

void MainWindow::OpenReplay(const QByteArray& replayPath, const QByteArray& cartridgePath) {
  const QString shown = QFile::decodeName(cartridgePath);
  struct stat file;
  if (::stat(cartridgePath.constData(), &file) != 0) {
    const int error = errno;
    ShowRefusal(tr("Cannot open \"%1\": %2.")
                    .arg(shown, error == ENOENT ? tr("there is no such file or folder")
                                                : QString::fromStdString(files::PathProblem(error))));
    return;
  }
  std::error_code unknown;
  const std::filesystem::path whole = std::filesystem::absolute(cartridgePath.toStdString(), unknown).lexically_normal();
  if (unknown) {
    ShowRefusal(tr("Cannot open \"%1\": %2.").arg(shown, QString::fromStdString(unknown.message())));
    return;
  }
  const QByteArray name = QByteArray::fromStdString(whole.filename().native());
  if (!S_ISREG(file.st_mode) || !CartridgeList::IsCartridgeName(name)) {
    ShowRefusal(tr("Cannot open \"%1\": it is not a cartridge file (*.gb, *.sgb).").arg(shown));
    return;
  }
  const Result<void> opened = emulator->OpenReplay(replayPath.toStdString(), QByteArray::fromStdString(whole.native()));
  if (!opened) {
    if (emulator->OpeningCancelled()) {
      ShowNote(QStringLiteral("Not opened"));
    } else {
      ShowRefusal(QString::fromStdString(opened.Failure().Message));
    }
    return;
  }
  // As a start from the list: the cartridge's folder is the current one, the cartridge the latest
  // started; the game stays paused at the replay's start.
  EnterFolder(QByteArray::fromStdString(whole.parent_path().native()));
  RememberStarted(name);
  cartridgeFileName = name;
  SetPower(true);
  HideCartridgeList();
  ShowNote(tr("Opened the replay"));
  speedLabel->setToolTip(QFile::decodeName(replayPath));
}

}  // namespace tandra
