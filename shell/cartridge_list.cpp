#include "shell/cartridge_list.h"

#include <QDirIterator>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "shell/text_fitting.h"

namespace tandra {

namespace {
const QString CartridgeSuffix = QStringLiteral(".gb");
constexpr int EmptyTextMargin = 3;
constexpr double SmallestEmptyTextPoints = 6;
constexpr int EmptyTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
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

void CartridgeList::Fill(const QDir& folder) {
  clear();
  listedFolder = QDir::toNativeSeparators(folder.absolutePath());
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

QString CartridgeList::EmptyText() const { return count() ? QString() : EmptyTextNaming(listedFolder); }

// The opening is the user's own: a file dropped on the window or a folder named on the command
// line, the two ways in that every copy of the program has.
QString CartridgeList::EmptyTextNaming(const QString& folderShown) const {
  return QStringLiteral("No cartridge (*.gb) in\n%1\n\nDrop one on the window, or start tandra with a folder.")
      .arg(folderShown);
}

// The folder's path is cut in its middle to one line, keeping the start of the path and the
// folder's own name; the rest of the text is set small enough to show whole.
void CartridgeList::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  if (count()) return;
  QPainter painter(viewport());
  const QRect box = viewport()->rect().adjusted(EmptyTextMargin, EmptyTextMargin, -EmptyTextMargin, -EmptyTextMargin);
  const QString folderShown = QFontMetrics(font()).elidedText(listedFolder, Qt::ElideMiddle, box.width());
  const QString text = EmptyTextNaming(folderShown);
  painter.setFont(FontFitting(font(), text, box.size(), EmptyTextFlags, SmallestEmptyTextPoints));
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(box, EmptyTextFlags, text);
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
