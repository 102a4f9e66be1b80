/*
 * Lets tests run the main window without a person at it, and makes the files they feed it. A
 * window gets either scripted dialogs, which answer from queues and record what was asked, or real
 * boxes, which a polling worker reads, acts on and closes. Queues must be filled before the step
 * that opens a box, since an empty one falls back to a fixed answer. While a window under test
 * lives, the process's current folder is its scratch folder. The remaining helpers write settings
 * files and cartridge images, find controls by name, send keys, and scroll or compare what is
 * shown.
 */
#include "shell_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <algorithm>

#include "shell/cartridge_list.h"
#include "shell/disassembly_view.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell/screen_view.h"

namespace tandra::testing {

// The count is raised around the callback, so a message opened from within it is seen as nested:
// two deep leaves MostOpenAtOnce at 2, while two in a row leave it at 1.
void ScriptedDialogs::ShowMessage(const QString& title, const QString& text) {
  Messages.push_back({title, text});
  ++OpenMessages;
  MostOpenAtOnce = std::max(MostOpenAtOnce, OpenMessages);
  if (WhileMessageOpen) WhileMessageOpen();
  --OpenMessages;
}

bool ScriptedDialogs::AskYesNo(const QString& title, const QString& question, bool) {
  Questions.push_back({title, question});
  if (YesNoAnswers.empty()) return true;
  const bool yes = YesNoAnswers.front();
  YesNoAnswers.pop_front();
  return yes;
}

// An empty queue and a queued nullopt both return nullopt, but only the second uses up an entry.
// The text is copied before pop_front, which destroys the element it comes from.
std::optional<QString> ScriptedDialogs::AskText(const QString& prompt, const QString& title,
                                                const QString& defaultText) {
  Asked.push_back({prompt, title, defaultText});
  if (Answers.empty()) return std::nullopt;
  const bool given = Answers.front().has_value();
  const QString text = given ? *Answers.front() : QString();
  Answers.pop_front();
  if (!given) return std::nullopt;
  return text;
}

std::optional<QByteArray> ScriptedDialogs::ChooseCartridge(const QString& folder) {
  ChoiceFolders << folder;
  // Runs before the queue is looked at, so the callback can still add the path returned here.
  if (WhileChoosing) WhileChoosing();
  if (Chosen.empty()) return std::nullopt;
  const QByteArray path = Chosen.front();
  Chosen.pop_front();
  return path;
}

std::optional<QByteArray> ScriptedDialogs::ChooseReplay(bool saving, const QString& path) {
  ReplayDialogs.push_back({saving, path});
  if (ChosenReplays.empty()) return std::nullopt;
  const QByteArray chosen = ChosenReplays.front();
  ChosenReplays.pop_front();
  return chosen;
}

QByteArray LoopProgram() { return QByteArray::fromHex("000018FE"); }
QByteArray LcdOnProgram() { return QByteArray::fromHex("3E91E04018FE"); }
QByteArray FrameCounterProgram() { return QByteArray::fromHex("3E91E0403CEA00C018FA"); }

QByteArray NestedSettings(int levels, bool escaped) {
  // Each level a list (type 9) of one element, the innermost an empty list.
  const QByteArray level = escaped ? QByteArray("\\0\\0\\0\\t\\0\\0\\0\\x1") : QByteArray("\0\0\0\t\0\0\0\x01", 8);
  const QByteArray innermost = escaped ? QByteArray("\\0\\0\\0\\t\\0\\0\\0\\0") : QByteArray("\0\0\0\t\0\0\0\0", 8);
  return "[General]\nrecentCartridges=@Variant(" + level.repeated(levels) + innermost + ")\n";
}

bool MakeBadSettingsFile(const QString& path, const QString& kind) {
  const QByteArray name = QFile::encodeName(path);
  QByteArray bytes;
  if (kind == "pipe") return ::mkfifo(name.constData(), 0600) == 0;
  if (kind == "folder") return QDir().mkdir(path);
  // Opening this succeeds but reading from its start fails, even for root, which file permissions
  // would not achieve.
  if (kind == "unreadable") return ::symlink("/proc/self/mem", name.constData()) == 0;
  if (kind == "huge") {
    bytes = "[window]\nzoom=2\n" + QByteArray(1 << 20, ';');
    // Cuts the 16 + 1048576 bytes to 1048577, exactly one over 1 MiB.
    bytes.resize((1 << 20) + 1);
  } else if (kind == "nested") {
    bytes = NestedSettings(150000, true);
  } else if (kind == "nested small") {
    bytes = NestedSettings(30000, false);
  } else if (kind == "escapes") {
    bytes = "[window]\nzoom=2\n[General]\nlastFolder=" + QByteArray("\\x41").repeated(4097) + "\n";
  } else {
    return false;
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty one both give empty bytes, so check existence
// separately where that matters.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The check macros return from this function only, which is why it is void: after a failure is
// recorded, the caller carries on.
void Overwrite(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// The code goes in first and the two single bytes over it, so code longer than 52 bytes (0x0134 -
// 0x0100) would be altered. Only the low 8 bits of marker are kept.
void WriteCartridge(const QDir& folder, const QString& fileName, const QByteArray& code,
                    char titleFirst, int marker) {
  QByteArray image(32768, '\0');
  image.replace(0x0100, code.size(), code);
  image[0x0134] = titleFirst;
  image[0x0150] = static_cast<char>(marker);
  QFile file(folder.filePath(fileName));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(image);
}

namespace {
// A control of the right name but another type counts as missing too. Ending the run here names
// the control, instead of a null pointer crashing some later test.
template <class Control>
Control* Find(const MainWindow& w, const char* name) {
  auto* control = w.findChild<Control*>(QLatin1String(name));
  if (!control) qFatal("the main window has no control named %s", name);
  return control;
}
}  // namespace

// The pointers belong to the window's own object tree, so they must not be used after it is
// destroyed.
Controls::Controls(const MainWindow& w)
    : screenView(Find<ScreenView>(w, "screenView")),
      cartridgeList(Find<CartridgeList>(w, "cartridgeList")),
      listCaption(Find<QLabel>(w, "listCaption")),
      speedLabel(Find<QLabel>(w, "speedLabel")),
      padUpPressed(Find<OverlayImage>(w, "padUpPressed")),
      padDownPressed(Find<OverlayImage>(w, "padDownPressed")),
      padRightPressed(Find<OverlayImage>(w, "padRightPressed")),
      padLeftPressed(Find<OverlayImage>(w, "padLeftPressed")),
      buttonAPressed(Find<OverlayImage>(w, "buttonAPressed")),
      buttonBPressed(Find<OverlayImage>(w, "buttonBPressed")),
      powerLed(Find<OverlayImage>(w, "powerLed")),
      buttonA(Find<HotArea>(w, "buttonA")),
      buttonB(Find<HotArea>(w, "buttonB")),
      startButton(Find<HotArea>(w, "startButton")),
      selectButton(Find<HotArea>(w, "selectButton")),
      namePlate(Find<HotArea>(w, "namePlate")),
      powerSwitch(Find<HotArea>(w, "powerSwitch")),
      gameMenu(Find<QMenu>(w, "gameMenu")),
      selectGameAction(Find<QAction>(w, "selectGameAction")),
      resetAction(Find<QAction>(w, "resetAction")),
      exitAction(Find<QAction>(w, "exitAction")),
      aboutAction(Find<QAction>(w, "aboutAction")) {}

// A modal box blocks the test in its own event loop, which still delivers timers; that is how Look
// gets to run while the box is open.
ModalBoxWorker::ModalBoxWorker() {
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, &ModalBoxWorker::Look);
  poll->start(5);
}

void ModalBoxWorker::Look() {
  QWidget* box = QApplication::activeModalWidget();
  // The timer also fires while an action runs an event loop, so the box already being worked on is
  // passed over.
  if (!box || box == Working) return;
  // A box opened by the action inside another one gets no action of its own: it is recorded and
  // closed, so that a test cannot wait for ever on a box it did not expect.
  if (Working) {
    Record(box);
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
    return;
  }
  // Keys typed into the box go where the window system sends them, so wait until it is active.
  if (!box->isActiveWindow()) {
    box->activateWindow();
    return;
  }
  Working = box;
  // Recorded before the action, which may change or close the box.
  Record(box);
  if (!Actions.empty()) {
    Action action = std::move(Actions.front());
    Actions.pop_front();
    action(box);
  }
  // The action may have closed the box already; otherwise it is accepted so that the blocked test
  // continues.
  if (box->isVisible()) {
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->accept();
  }
  Working = nullptr;
}

void ModalBoxWorker::Record(QWidget* box) {
  if (auto* message = qobject_cast<QMessageBox*>(box)) Texts << message->text();
  if (auto* input = qobject_cast<QInputDialog*>(box)) Texts << input->labelText();
}

namespace {
QWidget* KeyTarget() {
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  if (QWidget* active = QApplication::activeWindow()) return active;
  qFatal("no window is active to take the key");
}
}  // namespace

void TypeKey(Qt::Key key) { QTest::keyClick(KeyTarget(), key); }
void PressKey(Qt::Key key) { QTest::keyPress(KeyTarget(), key); }
void ReleaseKey(Qt::Key key) { QTest::keyRelease(KeyTarget(), key); }

WindowUnderTest::WindowUnderTest(BoxKind boxes) : PreviousFolder(QDir::currentPath()) {
  QDir::setCurrent(Scratch.path());
  Window = std::make_unique<MainWindow>(boxes == BoxKind::Real ? nullptr : &Boxes);
  Window->show();
  Window->activateWindow();
  (void)QTest::qWaitForWindowActive(Window.get());
}

// The window goes first, while the dialogs it was given still exist, and the process leaves the
// scratch folder before that member is destroyed.
WindowUnderTest::~WindowUnderTest() {
  Window.reset();
  QDir::setCurrent(PreviousFolder);
}

QStringList WindowUnderTest::ListedEntries() const {
  QStringList entries;
  for (int row = 0; row < Ui().cartridgeList->count(); ++row) entries << Ui().cartridgeList->item(row)->text();
  return entries;
}

void WindowUnderTest::StartFromList(const QString& entryText) {
  if (Ui().cartridgeList->isHidden()) Ui().selectGameAction->trigger();
  const QList<QListWidgetItem*> found = Ui().cartridgeList->findItems(entryText, Qt::MatchExactly);
  // No match or several stop here, before front() is used.
  QCOMPARE(found.size(), 1);
  Ui().cartridgeList->setCurrentItem(found.front());
  QTest::keyClick(Ui().cartridgeList, Qt::Key_Return);
}

int RowShownWhole(DisassemblyView& listing, int32_t address) {
  // A line down or up moves the listing by one instruction; a few hundred reach any line near it.
  for (int moves = 0; moves < 256; ++moves) {
    const int row = listing.RowOf(address);
    if (row >= 0 && listing.rect().contains(listing.MarginOf(row))) return row;
    const int32_t top = listing.Top();
    // Goes up only when the address is unlisted and above the top; a row partly visible is brought
    // in by going down. An unchanged top means the listing's end is reached, giving -1.
    listing.ScrollLines(row < 0 && address < top ? -1 : 1);
    if (listing.Top() == top) break;
  }
  return -1;
}

// Alpha is masked out of both colours, and an empty picture gives true.
bool AllPixels(const QImage& picture, QRgb colour) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if ((picture.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
    }
  }
  return true;
}

}  // namespace tandra::testing
