#pragma once
// Shared by the shell tests: modal boxes answered from a script, small cartridge images, and a
// started main window in a scratch folder.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/dialogs.h"
#include "shell/main_window.h"

class QAction;
class QLabel;
class QMenu;

namespace tandra {
class CartridgeList;
class DisassemblyView;
class HotArea;
class OverlayImage;
class ScreenView;
}  // namespace tandra

namespace tandra::testing {

struct ShownMessage {
  QString Title;
  QString Text;
};

struct AskedText {
  QString Prompt;
  QString Title;
  QString DefaultText;
};

// Records every box and answers input boxes from a queue (cancel when it runs dry). While a
// message box is "open", WhileMessageOpen runs, standing for the events that arrive meanwhile.
class ScriptedDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString& title, const QString& text) override;
  // Records the question and answers from YesNoAnswers; Yes when it runs dry, as the box's
  // default button.
  bool AskYesNo(const QString& title, const QString& question, bool yesByDefault = true) override;
  std::optional<QString> AskText(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
  // Answers from Chosen (cancel when it runs dry), recording the folder each dialog showed.
  std::optional<QByteArray> ChooseCartridge(const QString& folder) override;

  std::vector<ShownMessage> Messages;
  std::vector<ShownMessage> Questions;
  std::deque<bool> YesNoAnswers;
  std::vector<AskedText> Asked;
  std::deque<std::optional<QString>> Answers;
  QStringList ChoiceFolders;
  std::deque<QByteArray> Chosen;
  // Answers the replay dialogs from ChosenReplays (cancel when it runs dry), recording each.
  std::optional<QByteArray> ChooseReplay(bool saving, const QString& path) override;
  struct ReplayDialog {
    bool Saving;
    QString Path;
  };
  std::vector<ReplayDialog> ReplayDialogs;
  std::deque<QByteArray> ChosenReplays;
  // Runs while the file dialog is "open".
  std::function<void()> WhileChoosing;
  std::function<void()> WhileMessageOpen;
  int OpenMessages = 0;
  int MostOpenAtOnce = 0;
};

// The main window's controls, found by their object names as a test points at them.
struct Controls {
  explicit Controls(const MainWindow& w);
  ScreenView* screenView;
  CartridgeList* cartridgeList;
  QLabel* listCaption;
  QLabel* speedLabel;
  OverlayImage* padUpPressed;
  OverlayImage* padDownPressed;
  OverlayImage* padRightPressed;
  OverlayImage* padLeftPressed;
  OverlayImage* buttonAPressed;
  OverlayImage* buttonBPressed;
  OverlayImage* powerLed;
  HotArea* buttonA;
  HotArea* buttonB;
  HotArea* startButton;
  HotArea* selectButton;
  HotArea* namePlate;
  HotArea* powerSwitch;
  QMenu* gameMenu;
  QAction* selectGameAction;
  QAction* resetAction;
  QAction* exitAction;
  QAction* aboutAction;
};

// Cartridge code placed at 0x0100 of a 32 KiB image whose title starts at 0x0134.
// NOP, NOP, then JR -2 for ever at 0x0102.
QByteArray LoopProgram();
// LD A,0x91; LDH (0x40),A (LCD on); JR -2 for ever at 0x0104.
QByteArray LcdOnProgram();

// LD A,0x91; LDH (0x40),A (LCD on); then for ever INC A at 0x0104, LD (0xC000),A at 0x0105 and
// JR back at 0x0108: every frame leaves another machine.
QByteArray FrameCounterProgram();

// A settings file whose value is a list nested levels deep in a stored variant, as Qt's own
// writer gives it (the bytes escaped) or with the bytes raw, which Qt's reader takes too.
QByteArray NestedSettings(int levels, bool escaped);

// Makes at path a settings file that must not be given to Qt's reader, of one of these kinds:
// "pipe", "folder", "huge" (1 MiB and a byte of plain text), "nested" (2.6 MB of nested values, as
// an attack would make them), "nested small" (the same in 240 KB), "escapes" (4097 numeric
// escapes), "unreadable" (a link to a file whose reading fails, even for root). False when it
// cannot be made.
bool MakeBadSettingsFile(const QString& path, const QString& kind);

// A file's bytes; none when it cannot be read.
QByteArray Contents(const QString& path);
// Replaces a file's bytes, failing the test when it cannot.
void Overwrite(const QString& path, const QByteArray& bytes);

// Writes folder/fileName; marker goes to 0x0150 so tests can tell images apart.
void WriteCartridge(const QDir& folder, const QString& fileName, const QByteArray& code,
                    char titleFirst = 'T', int marker = 0);

// Works the program's real modal boxes: each time one is open, the next queued action runs inside
// it (with the box as argument), then the box is closed with its default button unless the action
// closed it already. Records the text of every box it saw.
class ModalBoxWorker final : public QObject {
 public:
  using Action = std::function<void(QWidget* box)>;
  ModalBoxWorker();
  std::deque<Action> Actions;
  QStringList Texts;

 private:
  void Look();
  void Record(QWidget* box);
  QWidget* Working = nullptr;  // the box whose action is running
};

// Sends a key click where the window system would: to the focus widget of the active window.
void TypeKey(Qt::Key key);
void PressKey(Qt::Key key);
void ReleaseKey(Qt::Key key);

// A main window after its load step, shown, in a scratch folder that is the current directory.
// With BoxKind::Real it keeps its own modal message and input boxes instead of the scripted ones.
enum class BoxKind { Scripted, Real };
struct WindowUnderTest {
  explicit WindowUnderTest(BoxKind boxes = BoxKind::Scripted);
  ~WindowUnderTest();

  QDir Folder() const { return QDir(Scratch.path()); }
  Controls Ui() const { return Controls(*Window); }
  // Shows the list and starts the entry with the given text, by Enter on the list.
  void StartFromList(const QString& entryText);
  QStringList ListedEntries() const;

  QTemporaryDir Scratch;
  QString PreviousFolder;
  ScriptedDialogs Boxes;
  std::unique_ptr<MainWindow> Window;
};

// The row of the listing's instruction at address, scrolled a line at a time until that line is
// shown whole (-1 if it never is): how many lines fit the listing depends on the fixed font.
int RowShownWhole(DisassemblyView& listing, int32_t address);

// True when every pixel of the picture is the given colour.
bool AllPixels(const QImage& picture, QRgb colour);

// The window tests are one program, run as "shell_tests NAME [QTest's options]": each test file
// registers what runs under its name, and every run has a process and an application of its own.
using ShellTestMain = int (*)(int argc, char* argv[]);
bool RegisterShellTest(const char* name, ShellTestMain main);

// A QTest class run as QTest's own main function runs it.
template <typename TestClass, typename Application>
int RunQTestClass(int argc, char* argv[]) {
  QTest::Internal::callInitMain<TestClass>();
  Application app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TestClass test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace tandra::testing

// A file's tests registered under its name: a QTest class in place of QTEST_MAIN or
// QTEST_GUILESS_MAIN, or a main function of its own.
#define TANDRA_REGISTER_SHELL_TEST(id, name, run) \
  [[maybe_unused]] static const bool registered##id = ::tandra::testing::RegisterShellTest(name, run)
#define TANDRA_WINDOW_TEST(TestClass, name) \
  TANDRA_REGISTER_SHELL_TEST(TestClass, name, (::tandra::testing::RunQTestClass<TestClass, QApplication>))
#define TANDRA_WINDOWLESS_TEST(TestClass, name) \
  TANDRA_REGISTER_SHELL_TEST(TestClass, name, (::tandra::testing::RunQTestClass<TestClass, QCoreApplication>))
#define TANDRA_SHELL_PROGRAM(function, name) TANDRA_REGISTER_SHELL_TEST(function, name, function)
