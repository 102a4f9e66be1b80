#include "shell/cartridge_list.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <system_error>
#include <vector>

#include "shell/text_fitting.h"

namespace tandra {

namespace {

// The desktop's Game Boy type covers both endings, so a file manager offers either one here.
const QString CartridgeSuffixes[] = {QStringLiteral(".gb"), QStringLiteral(".sgb")};
constexpr int EmptyTextMargin = 3;
constexpr double SmallestEmptyTextPoints = 6;
constexpr int EmptyTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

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

bool CartridgeList::IsCartridgeName(const QByteArray& fileName) {
  for (const QString& suffix : CartridgeSuffixes) {
    if (fileName.size() > suffix.size() && fileName.right(suffix.size()).toLower() == suffix.toLatin1()) return true;
  }
  return false;
}

void CartridgeList::Fill(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  clear();
  {
    std::error_code ignored;
    const fs::path absolute = fs::absolute(folder, ignored).lexically_normal();
    listedFolder = QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(absolute.native())));
  }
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
  // The first entry is selected, so that Enter starts a game at once.
  clearSelection();
  if (count()) setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

QString CartridgeList::EmptyText() const { return count() ? QString() : EmptyTextNaming(listedFolder); }

// The opening is the user's own: a file dropped on the window or a folder named on the command
// line, the two ways in that every copy of the program has.
QString CartridgeList::EmptyTextNaming(const QString& folderShown) const {
  return tr("No cartridge (*.gb, *.sgb) in\n%1\n\nDrop one on the window, or start tandra with a folder.")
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
