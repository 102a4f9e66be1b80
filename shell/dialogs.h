#pragma once
// The modal boxes of the program (the break report, the breakpoint entry, a cartridge that will
// not load, the question before quitting, the choice of a cartridge or replay file) go through
// this one interface, so that a test can answer them without a person.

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
  // A modal question with Yes and No; true for Yes. Yes is the default button unless the answer
  // loses something (then No is); Escape or closing the box is No.
  virtual bool AskYesNo(const QString& title, const QString& question, bool yesByDefault = true) = 0;
  // A modal input box; nullopt when it is cancelled.
  virtual std::optional<QString> AskText(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
  // The desktop's dialog for opening a file, showing the cartridge files (*.gb, *.sgb, any letter
  // case) of folder first; the path chosen, as the file system's bytes, or nullopt when cancelled.
  virtual std::optional<QByteArray> ChooseCartridge(const QString& folder) = 0;
  // The desktop's dialog for a replay file (*.tandra-replay). Saving, it opens at path, a file
  // name offered in its folder, and asks before it replaces a file; opening, in the folder path,
  // other files may be shown too. The path chosen, as the file system's bytes, or nullopt.
  virtual std::optional<QByteArray> ChooseReplay(bool saving, const QString& path) = 0;
};

// The file dialog's filter: the cartridge endings in every letter case.
QString CartridgeFileFilter();
// The ending the program gives replay files, without its dot, and the dialog's filter for them.
inline constexpr char ReplaySuffix[] = "tandra-replay";
QString ReplayFileFilter();

// The real boxes, owned by the given window.
class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget* owner) : Owner(owner) {}
  void ShowMessage(const QString& title, const QString& text) override;
  bool AskYesNo(const QString& title, const QString& question, bool yesByDefault = true) override;
  std::optional<QString> AskText(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
  std::optional<QByteArray> ChooseCartridge(const QString& folder) override;
  std::optional<QByteArray> ChooseReplay(bool saving, const QString& path) override;

 private:
  QWidget* Owner;
};

}  // namespace tandra
