#pragma once
// The list of the cartridge files of a folder, each shown by its name without the final ".gb" or ".sgb".
// Each entry keeps the file's full name, so starting an entry opens exactly the file listed.

#include <QDir>
#include <QListWidget>

namespace tandra {

class CartridgeList final : public QListWidget {
  Q_OBJECT

 public:
  explicit CartridgeList(QWidget* parent);

  // Fills the list with the ordinary, non-hidden files of folder that have cartridge names, in
  // name order regardless of letter case. No entry is selected afterwards.
  void Fill(const QDir& folder);
  // The full file name of the selected entry; empty when no entry is selected.
  QString SelectedFileName() const;

  static QString EntryText(const QString& fileName);
  // Whether a file of this name is taken for a cartridge: it ends in ".gb" or ".sgb" in any letter case,
  // with something before it.
  static bool IsCartridgeName(const QString& fileName);

 signals:
  void EnterPressed();
  void DoubleClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

}  // namespace tandra
