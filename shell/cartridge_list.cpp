#include "shell/cartridge_list.h"

#include <QFile>
#include <QKeyEvent>
#include <algorithm>
#include <system_error>
#include <vector>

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

bool CartridgeList::IsCartridgeName(const QString& fileName) {
  return fileName.size() > CartridgeSuffix.size() && fileName.endsWith(CartridgeSuffix, Qt::CaseInsensitive);
}

bool CartridgeList::IsCartridgeName(const QByteArray& fileName) {
  return fileName.size() > CartridgeSuffix.size() &&
         fileName.right(CartridgeSuffix.size()).toLower() == CartridgeSuffix.toLatin1();
}

void CartridgeList::Fill(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  clear();
  struct Listed {
    QByteArray Name;  // the file system's bytes
    QString Text;     // as shown
  };
  std::vector<Listed> names;
  // Ordinary files only, the targets of links included: hidden files, sockets, pipes, devices
  // and broken links stay out. A folder that cannot be read lists what was read of it.
  std::error_code error;
  for (fs::directory_iterator files(folder, error), end; !error && files != end; files.increment(error)) {
    const std::string name = files->path().filename().native();
    if (name.empty() || name.front() == '.') continue;
    std::error_code statusError;
    if (!files->is_regular_file(statusError)) continue;
    const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    if (IsCartridgeName(bytes)) names.push_back({bytes, EntryText(QFile::decodeName(bytes))});
  }
  // The folder gives its entries in no useful order; people look for a name as a file manager
  // shows it, so "demo" and "Demo2" stand together and equal names still come in one order.
  std::sort(names.begin(), names.end(), [](const Listed& a, const Listed& b) {
    const int byText = QString::compare(a.Text, b.Text, Qt::CaseInsensitive);
    return byText != 0 ? byText < 0 : a.Name < b.Name;
  });
  for (const Listed& name : names) {
    auto* entry = new QListWidgetItem(name.Text, this);
    entry->setData(Qt::UserRole, name.Name);
  }
  setCurrentItem(nullptr);
  clearSelection();
}

QByteArray CartridgeList::SelectedFileName() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return {};
  return selected.front()->data(Qt::UserRole).toByteArray();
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
