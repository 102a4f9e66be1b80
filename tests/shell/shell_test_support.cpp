#include "shell_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <algorithm>

#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"

namespace tandra::testing {

void ScriptedDialogs::ShowMessage(const QString& title, const QString& text) {
  Messages.push_back({title, text});
  ++OpenMessages;
  MostOpenAtOnce = std::max(MostOpenAtOnce, OpenMessages);
  if (WhileMessageOpen) WhileMessageOpen();
  --OpenMessages;
}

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

QByteArray LoopProgram() { return QByteArray::fromHex("000018FE"); }
QByteArray LcdOnProgram() { return QByteArray::fromHex("3E91E04018FE"); }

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

ModalBoxWorker::ModalBoxWorker() {
  auto* poll = new QTimer(this);
  connect(poll, &QTimer::timeout, this, &ModalBoxWorker::Look);
  poll->start(5);
}

void ModalBoxWorker::Look() {
  QWidget* box = QApplication::activeModalWidget();
  if (!box || Busy) return;
  Busy = true;
  if (auto* message = qobject_cast<QMessageBox*>(box)) Texts << message->text();
  if (auto* input = qobject_cast<QInputDialog*>(box)) Texts << input->labelText();
  if (!Actions.empty()) {
    Action action = std::move(Actions.front());
    Actions.pop_front();
    action(box);
  }
  if (box->isVisible()) {
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->accept();
  }
  Busy = false;
}

namespace {
QWidget* KeyTarget() {
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return QApplication::activeWindow();
}
}  // namespace

void TypeKey(Qt::Key key) { QTest::keyClick(KeyTarget(), key); }
void PressKey(Qt::Key key) { QTest::keyPress(KeyTarget(), key); }
void ReleaseKey(Qt::Key key) { QTest::keyRelease(KeyTarget(), key); }

WindowUnderTest::WindowUnderTest(BoxKind boxes) : PreviousFolder(QDir::currentPath()) {
  QDir::setCurrent(Scratch.path());
  EmulatorHost::InitTables();
  Window = std::make_unique<fMain>(boxes == BoxKind::Real ? nullptr : &Boxes);
  Window->Form_Load();
  Window->show();
  Window->activateWindow();
  (void)QTest::qWaitForWindowActive(Window.get());
}

WindowUnderTest::~WindowUnderTest() {
  Window.reset();
  QDir::setCurrent(PreviousFolder);
}

QStringList WindowUnderTest::ListedEntries() const {
  QStringList entries;
  for (int row = 0; row < Window->lstROMS->count(); ++row) entries << Window->lstROMS->item(row)->text();
  return entries;
}

void WindowUnderTest::StartFromList(const QString& entryText) {
  if (Window->lstROMS->isHidden()) Window->mnuLoad->trigger();
  const QList<QListWidgetItem*> found = Window->lstROMS->findItems(entryText, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  Window->lstROMS->setCurrentItem(found.front());
  QTest::keyClick(Window->lstROMS, Qt::Key_Return);
}

bool AllPixels(const QImage& picture, QRgb colour) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if ((picture.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
    }
  }
  return true;
}

}  // namespace tandra::testing
