// The main window's saved-state slots: their keys' and menu entries' actions, and the menus'
// contents.

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <filesystem>
#include <system_error>
#include <vector>

#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/main_window.h"
#include "shell/slot_menus.h"
#include "shell/state_slots.h"

namespace tandra {

// An empty statesFolder means none was set, and the default folder serves.
QString MainWindow::StatesFolder() const { return statesFolder.isEmpty() ? DefaultStatesFolder() : statesFolder; }

// All three must hold: a cartridge is loaded, the power is on and the cartridge list is put away.
// isHidden() asks for an explicit hide, so a minimised main window does not count as no game.
bool MainWindow::GameOnScreen() const {
  return emulator->CartridgeSha1().has_value() && emulator->PowerOn() && cartridgeList->isHidden();
}

// Call it with a cartridge loaded: the digest is taken from the optional without a check. The
// callers here ask GameOnScreen() first.
QString MainWindow::CurrentSlotFolder() const { return SlotFolder(StatesFolder(), *emulator->CartridgeSha1()); }

void MainWindow::SaveSlot(int slot) {
  if (!GameOnScreen()) {
    ShowNote(tr("No game"));
    return;
  }
  const QString folder = CurrentSlotFolder();
  const QString path = SlotPath(folder, slot);
  std::error_code made;
  std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
  // A folder that is already there makes create_directories return false without an error, so
  // success is judged by the error code.
  if (made) {
    ShowNote(tr("Not saved"));
    // The folder and the reason go in with one arg() call, so a "%3" in the folder's name is not
    // taken for the reason's place.
    ShowRefusal(tr("Cannot save slot %1: the folder \"%2\" cannot be made: %3.")
                    .arg(slot)
                    .arg(folder, QString::fromStdString(made.message())));
    return;
  }
  if (const Result<void> saved = emulator->SaveState(QFile::encodeName(path).toStdString()); !saved) {
    ShowNote(tr("Not saved"));
    ShowRefusal(QString::fromStdString(saved.Failure().Message));
    return;
  }
  ShowNote(tr("Saved slot %1").arg(slot));
  speedLabel->setToolTip(path);
}

void MainWindow::LoadSlot(int slot) {
  if (!GameOnScreen()) {
    ShowNote(tr("No game"));
    return;
  }
  const QString path = SlotPath(CurrentSlotFolder(), slot);
  // An empty slot is reported before ConfirmChange, so nobody is asked about a load that cannot
  // happen.
  if (!QFileInfo::exists(path)) {
    ShowNote(tr("Slot %1 is empty").arg(slot));
    return;
  }
  if (!emulator->ConfirmChange()) {
    ShowNote(QStringLiteral("Not loaded"));
    return;
  }
  if (const Result<void> loaded = emulator->LoadState(QFile::encodeName(path).toStdString()); !loaded) {
    ShowNote(tr("Not loaded"));
    ShowRefusal(QString::fromStdString(loaded.Failure().Message));
    return;
  }
  ShowNote(tr("Loaded slot %1").arg(slot));
  speedLabel->setToolTip(path);
}

void MainWindow::FillSlotMenus() {
  const bool game = GameOnScreen();
  saveStateMenu->menuAction()->setEnabled(game);
  loadStateMenu->menuAction()->setEnabled(game);
  // Without a game the list stays empty; both menus are still refilled, from the same summaries.
  std::vector<SlotSummary> summaries;
  if (game) {
    const QString folder = CurrentSlotFolder();
    for (int slot = 1; slot <= SlotCount; ++slot) {
      summaries.push_back(DescribeSlot(folder, slot, *emulator->CartridgeSha1(), emulator->State().RomBankCount));
    }
  }
  FillSlotMenu(*saveStateMenu, summaries, SlotUse::Save);
  FillSlotMenu(*loadStateMenu, summaries, SlotUse::Load);
}

}  // namespace tandra
