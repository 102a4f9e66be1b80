#include "shell/cartridge_list.h"

#include <QDirIterator>
#include <QKeyEvent>

namespace tandra {

namespace {
const QString CartridgeSuffix = QStringLiteral(".gb");
}

CartridgeList::CartridgeList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

QString CartridgeList::EntryText(const QString& fileName) {
  return fileName.left(fileName.size() - CartridgeSuffix.size());
}

void CartridgeList::Fill(const QDir& folder) {
  clear();
  // Without QDir::Hidden and QDir::System, hidden files, sockets and broken links stay out.
  QDirIterator files(folder.path(), QDir::Files | QDir::NoDotAndDotDot);
  while (files.hasNext()) {
    files.next();
    const QString name = files.fileName();
    if (name.size() <= CartridgeSuffix.size() || !name.endsWith(CartridgeSuffix, Qt::CaseInsensitive)) {
      continue;
    }
    auto* entry = new QListWidgetItem(EntryText(name), this);
    entry->setData(Qt::UserRole, name);
  }
  setCurrentItem(nullptr);
  clearSelection();
}

QString CartridgeList::SelectedFileName() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return {};
  return selected.front()->data(Qt::UserRole).toString();
}

// The main window has already seen every key (it watches this list); the list then does its own
// part, and keeps the key from travelling on to the window a second time.
void CartridgeList::keyPressEvent(QKeyEvent* event) {
  QListWidget::keyPressEvent(event);
  event->accept();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) emit EnterPressed();
}

void CartridgeList::keyReleaseEvent(QKeyEvent* event) {
  QListWidget::keyReleaseEvent(event);
  event->accept();
}

void CartridgeList::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

// Taking the focus makes a Qt list point at its first entry, so that the first Down would move
// to the second one; the list keeps pointing at nothing until the user picks an entry.
void CartridgeList::focusInEvent(QFocusEvent* event) {
  const bool pointedAtNothing = !currentIndex().isValid();
  QListWidget::focusInEvent(event);
  if (pointedAtNothing && selectedItems().isEmpty()) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }
}

}  // namespace tandra
