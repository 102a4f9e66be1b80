/*
 * Answers the program's questions with Qt's own message, input and file boxes, each a child of
 * Owner. A call builds its box, waits in the box's own event loop until the user closes it, and
 * returns the answer by value, so nothing is kept between calls. Cancelling gives nullopt for a
 * text or a file. The file choosers return paths through QFile::encodeName.
 */
#include "shell/dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace tandra {

void QtDialogs::ShowMessage(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, Owner);
  box.exec();
}

bool QtDialogs::AskYesNo(const QString& title, const QString& question, bool yesByDefault) {
  QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, Owner);
  box.setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::AskText(const QString& prompt, const QString& title,
                                          const QString& defaultText) {
  // An empty text accepted with OK is still an answer; ok alone tells it from a cancel.
  bool ok = false;
  QString text = QInputDialog::getText(Owner, title, prompt, QLineEdit::Normal, defaultText, &ok);
  if (!ok) return std::nullopt;
  return text;
}

// The patterns hold each letter in both cases, as the cartridge list takes names; the dialog
// shows only the filter's name.
QString CartridgeFileFilter() {
  return QCoreApplication::translate("Dialogs", "Game Boy cartridges (*.[gG][bB] *.[sS][gG][bB])");
}

std::optional<QByteArray> QtDialogs::ChooseCartridge(const QString& folder) {
  const QString chosen = QFileDialog::getOpenFileName(Owner, QCoreApplication::translate("Dialogs", "Open Cartridge"),
                                                      folder,
                                                      CartridgeFileFilter(), nullptr,
                                                      QFileDialog::HideNameFilterDetails);
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen);
}

QString ReplayFileFilter() {
  // Gives "Tandra replays (*.tandra-replay)"; a translation must keep the %1, or the pattern loses
  // the ending.
  return QCoreApplication::translate("Dialogs", "Tandra replays (*.%1)").arg(QLatin1String(ReplaySuffix));
}

// A name typed without the ending gets it; the runner's replays, whatever they are named, can be
// opened through "All files".
std::optional<QByteArray> QtDialogs::ChooseReplay(bool saving, const QString& path) {
  // Built as an object because the static file functions take no default suffix.
  QFileDialog dialog(Owner, saving ? QCoreApplication::translate("Dialogs", "Save Replay")
                                   : QCoreApplication::translate("Dialogs", "Open Replay"));
  dialog.setNameFilters({ReplayFileFilter(), QCoreApplication::translate("Dialogs", "All files (*)")});
  if (saving) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QLatin1String(ReplaySuffix));
    // When saving, path names a file: "/r/a.tandra-replay" opens folder "/r" with
    // "a.tandra-replay" filled in. When opening, path is the folder itself.
    dialog.setDirectory(QFileInfo(path).absolutePath());
    dialog.selectFile(QFileInfo(path).fileName());
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(path);
  }
  // The empty check guards front(), which is undefined on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front());
}

}  // namespace tandra
