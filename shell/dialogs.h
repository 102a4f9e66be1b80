#pragma once
// The modal boxes of the program (the break report, the breakpoint entry, a cartridge that will
// not load, the choice of a cartridge file) go through this one interface, so that a test can
// answer them without a person.

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

namespace tandra {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal message box with a single OK button and no icon; returns when it has been closed.
  virtual void ShowMessage(const QString& title, const QString& text) = 0;
  // A modal input box; nullopt when it is cancelled.
  virtual std::optional<QString> AskText(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
  // The desktop's dialog for opening a file, showing the cartridge files (*.gb, *.sgb, any letter
  // case) of folder first; the path chosen, as the file system's bytes, or nullopt when cancelled.
  virtual std::optional<QByteArray> ChooseCartridge(const QString& folder) = 0;
};

// The file dialog's filter: the cartridge endings in every letter case.
QString CartridgeFileFilter();

// The real boxes, owned by the given window.
class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner) : Owner(owner) {}
  void ShowMessage(const QString& title, const QString& text) override;
  std::optional<QString> AskText(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
  std::optional<QByteArray> ChooseCartridge(const QString& folder) override;

 private:
  QWidget* Owner;
};

}  // namespace tandra
