#pragma once
// The list of the cartridge files of a folder, each shown by its name without the final ".gb" or
// ".sgb".
// Each entry keeps the file's full name as the file system's bytes, so starting an entry opens
// exactly the file listed, even one whose name is not valid in the locale's encoding (shown with
// replacement characters).

#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <filesystem>

namespace tandra {

class CartridgeList final : public QListWidget {
  Q_OBJECT

 public:
  explicit CartridgeList(QWidget* parent);

  // Fills the list with the ordinary, non-hidden files of folder that have cartridge names, in
  // name order regardless of letter case. The first entry is selected afterwards.
  void Fill(const std::filesystem::path& folder);
  // The full file name of the selected entry, as the file system's bytes; empty when no entry
  // is selected.
  QByteArray SelectedFileName() const;
  // What an empty list shows in its place: the folder listed and how a cartridge gets in; empty
  // while the list has entries.
  QString EmptyText() const;

  static QString EntryText(const QString& fileName);
  // Whether a file of this name is taken for a cartridge: it ends in ".gb" or ".sgb" in any letter case,
  // with something before it.
  static bool IsCartridgeName(const QString& fileName);
  static bool IsCartridgeName(const QByteArray& fileName);

 signals:
  void EnterPressed();
  void DoubleClicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString EmptyTextNaming(const QString& folderShown) const;

  QString listedFolder;  // the folder of the last Fill, as the system writes paths
};

}  // namespace tandra
