#pragma once
// Memory as rows of sixteen bytes in hex and as characters, over the whole address space: the
// wheel, the scroll bar and the keys move it, a cursor marks one byte (and a search match the
// bytes after it), and typing a hex digit or Enter on the cursor edits that byte in place.
//
// Keys: the arrows move the cursor, Ctrl+Up and Ctrl+Down a page; a hex digit starts an edit with
// it, Enter or F2 one of the byte as it is. In the edit, Enter writes it and Escape drops it.
// The right button on a byte puts the cursor there and opens the byte's menu: Last Write, which
// Ctrl+W also asks for the byte at the cursor.

#include <QCoreApplication>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QScrollBar;

namespace tandra {

struct Machine;

class MemoryGrid final : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(MemoryGrid)

 public:
  static constexpr int BytesPerRow = 16;
  static constexpr int MinimumRows = 8;

  explicit MemoryGrid(QWidget* parent);

  // Draws the machine's memory from now on; does not keep it beyond the next Show.
  void Show(const Machine& m);

  int32_t Start() const { return start; }
  // The address of the first row: any address; rows go on from it sixteen bytes apart, wrapping
  // from 0xFFFF to 0x0000.
  void SetStart(int32_t address);
  void ScrollRows(int count);

  int32_t Cursor() const { return cursor; }
  int Marked() const { return marked; }
  // Puts the cursor on address, marking count bytes from it, and scrolls it into view.
  void SetCursor(int32_t address, int count = 0);

  // The rows shown, one a line: "C000  06 00 ...  ..".
  QString Text() const;
  int VisibleRows() const;
  // Where the byte's two hex digits are drawn; empty when it is not shown.
  QRect CellOf(int32_t address) const;
  QLineEdit* Editor() const { return editor; }
  QScrollBar* ScrollBar() const { return scrollBar; }

  // Starts an in-place edit of the byte at the cursor with the text typed so far.
  void BeginEdit(const QString& typed);
  // Told the address and the text of an edit entered with Enter; true when it was written, which
  // moves the cursor on to the next byte.
  std::function<bool(int32_t address, const QString& text)> EditEntered;
  // Told the address when Last Write is chosen for a byte.
  std::function<void(int32_t address)> LastWriteWanted;
  // The byte's right-button menu, shown or not, and its Last Write entry.
  QMenu* ByteMenu() const { return byteMenu; }
  QAction* LastWriteAction() const { return lastWriteAction; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int LineHeight() const;
  int CharWidth() const;
  // The byte under a point, or -1.
  int32_t ByteAt(QPoint point) const;
  // Moves the cursor by delta bytes (within 0..0xFFFF) and scrolls it into view.
  void MoveCursor(int delta);
  void KeepCursorInView();
  void EndEdit(bool write);
  void Wheel(int angle);
  void SyncScrollBar();

  QScrollBar* scrollBar;
  QLineEdit* editor;
  QMenu* byteMenu;
  QAction* lastWriteAction;
  const Machine* machine = nullptr;
  int32_t start = 0xC000;
  int32_t cursor = 0xC000;
  int marked = 0;
  int32_t editing = -1;  // the address being edited, or -1
  int wheelAngle = 0;
};

}  // namespace tandra
