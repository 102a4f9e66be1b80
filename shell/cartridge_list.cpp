#include "shell/cartridge_list.h"

#include <QDirIterator>
#include <QKeyEvent>
#include <algorithm>

namespace tandra {

namespace {
// The desktop's Game Boy type covers both endings, so a file manager offers either one here.
const QString CartridgeSuffixes[] = {QStringLiteral(".gb"), QStringLiteral(".sgb")};

// The cartridge ending of fileName, with something before it; empty when it has none.
QString CartridgeSuffixOf(const QString& fileName) {
  for (const QString& suffix : CartridgeSuffixes) {
    if (fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive)) return suffix;
  }
  return {};
}
}  // namespace

CartridgeList::CartridgeList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

QString CartridgeList::EntryText(const QString& fileName) {
  return fileName.left(fileName.size() - CartridgeSuffixOf(fileName).size());
}

bool CartridgeList::IsCartridgeName(const QString& fileName) {
  return !CartridgeSuffixOf(fileName).isEmpty();
}

void CartridgeList::Fill(const QDir& folder) {
  clear();
  QStringList names;
  // Without QDir::Hidden and QDir::System, hidden files, sockets and broken links stay out.
  QDirIterator files(folder.path(), QDir::Files | QDir::NoDotAndDotDot);
  while (files.hasNext()) {
    files.next();
    if (IsCartridgeName(files.fileName())) names << files.fileName();
  }
  // The folder gives its entries in no useful order; people look for a name as a file manager
  // shows it, so "demo" and "Demo2" stand together and equal names still come in one order.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int byText = QString::compare(EntryText(a), EntryText(b), Qt::CaseInsensitive);
    return byText != 0 ? byText < 0 : a < b;
  });
  for (const QString& name : names) {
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
