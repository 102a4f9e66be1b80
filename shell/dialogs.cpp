#include "shell/dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tandra {

void QtDialogs::ShowMessage(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, Owner);
  box.exec();
}

std::optional<QString> QtDialogs::AskText(const QString& prompt, const QString& title,
                                          const QString& defaultText) {
  bool ok = false;
  QString text = QInputDialog::getText(Owner, title, prompt, QLineEdit::Normal, defaultText, &ok);
  if (!ok) return std::nullopt;
  return text;
}

// The patterns hold each letter in both cases, as the cartridge list takes names; the dialog
// shows only the filter's name.
QString CartridgeFileFilter() { return QStringLiteral("Game Boy cartridges (*.[gG][bB] *.[sS][gG][bB])"); }

std::optional<QByteArray> QtDialogs::ChooseCartridge(const QString& folder) {
  const QString chosen = QFileDialog::getOpenFileName(Owner, QStringLiteral("Open Cartridge"), folder,
                                                      CartridgeFileFilter(), nullptr,
                                                      QFileDialog::HideNameFilterDetails);
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen);
}

}  // namespace tandra
