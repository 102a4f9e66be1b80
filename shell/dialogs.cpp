#include "shell/dialogs.h"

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

}  // namespace tandra
