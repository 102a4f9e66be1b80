/*
 * Passes the window's commands to the session and carries the session's callbacks back to Qt. Key,
 * load and replay calls go down to Session_. While they run, the session can call back through
 * Events, which works on the host's timer, dialogs and progress box. ConfirmChange and WithDropped
 * put into words what a change would drop, or has dropped, from the recording.
 */
#include "shell/emulator_host.h"

#include <QFile>
#include <QCoreApplication>
#include <QMetaObject>
#include <QProgressDialog>

#include "session/status_words.h"
#include "shell/dialogs.h"
#include "shell/frame_pacer.h"

namespace tandra {

namespace {

// The flag separates the two key groups: true for the four directions, false for the buttons.
session::JoypadBit BitOf(JoypadInput input) {
  switch (input) {
    case JoypadInput::Right: return {true, JoyRight};
    case JoypadInput::Left: return {true, JoyLeft};
    case JoypadInput::Up: return {true, JoyUp};
    case JoypadInput::Down: return {true, JoyDown};
    case JoypadInput::A: return {false, JoyA};
    case JoypadInput::B: return {false, JoyB};
    case JoypadInput::Select: return {false, JoySelect};
    case JoypadInput::Start: return {false, JoyStart};
  }
  // Reached only by a value outside the enumerators; the empty mask names no key.
  return {false, 0};
}

}  // namespace

EmulatorHost::EmulatorHost(FramePacer& timer, Dialogs& dialogs, const QString& dataFolder)
    : Timer(timer),
      Boxes(dialogs),
      Events_(*this),
      Session_(Events_, {.Recording = true, .FilesBeside = true, .DataFolder = QFile::encodeName(dataFolder).toStdString()}) {}

EmulatorHost::~EmulatorHost() = default;

Result<void> EmulatorHost::OpenReplay(const std::string& replayPath) {
  Result<void> opened = Session_.OpenReplay(replayPath);
  // ReplayProgress creates the dialog during the call above, so it is removed here whether the
  // opening succeeded, failed or was cancelled.
  Progress.reset();
  return opened;
}

Result<void> EmulatorHost::OpenReplay(const std::string& replayPath, const QByteArray& cartridgePath) {
  Result<void> opened = Session_.OpenReplay(replayPath, cartridgePath.toStdString());
  Progress.reset();
  return opened;
}

bool EmulatorHost::Events::ReplayProgress(uint64_t done, uint64_t total) {
  if (!Host.Progress) {
    Host.Progress = std::make_unique<QProgressDialog>(QStringLiteral("Opening the replay..."), QStringLiteral("Cancel"), 0, 1000);
    Host.Progress->setWindowTitle(QStringLiteral("Tandra"));
    Host.Progress->setWindowModality(Qt::ApplicationModal);
    // Zero shows the dialog without Qt's usual wait of a few seconds.
    Host.Progress->setMinimumDuration(0);
  }
  // Scaled to the dialog's range of 0 to 1000: 3 of 8 gives 375. A total of 0 shows as 0 instead
  // of dividing by it.
  Host.Progress->setValue(static_cast<int>(total == 0 ? 0 : done * 1000 / total));
  // The window paints and answers meanwhile; the session takes no command while it opens.
  QCoreApplication::processEvents();
  // Read after the events are handled, since that is when a click on Cancel arrives; false reports
  // the cancel to the session.
  return !Host.Progress->wasCanceled();
}

Result<void> EmulatorHost::LoadCartridge(const QString& fileName) { return LoadCartridge(QFile::encodeName(fileName)); }

Result<void> EmulatorHost::LoadCartridge(const QByteArray& path) { return Session_.LoadCartridge(path.toStdString()); }

void EmulatorHost::Press(JoypadInput input) { Session_.Press(BitOf(input)); }
void EmulatorHost::Release(JoypadInput input) { Session_.Release(BitOf(input)); }

bool EmulatorHost::ConfirmChange() {
  if (!Session_.ChangeDropsMuch()) return true;
  Timer.Hold(true);
  // The answer is kept in a variable so that the hold on the timer ends before returning,
  // whichever it is.
  const bool yes = Boxes.AskYesNo(QStringLiteral("Tandra"),
                                  QString::fromStdString(session::DropQuestion(Session_.FramesAfterHere())), false);
  Timer.Hold(false);
  return yes;
}

QString EmulatorHost::WithDropped(const QString& words) const {
  return QString::fromStdString(session::WithDropped(words.toStdString(), Session_.Debugger().Recorded.DroppedByLastCall()));
}

void EmulatorHost::Events::TicksWanted(bool on) { Host.Timer.SetEnabled(on); }

// Work posted from a reader thread runs on the window's thread; once the host is gone it is
// dropped with it.
void EmulatorHost::Events::Post(std::function<void()> work) {
  // Queued even when called on the window's thread, so the work runs from the event loop and not
  // inside Post.
  QMetaObject::invokeMethod(&Host, std::move(work), Qt::QueuedConnection);
}

void EmulatorHost::Events::BreakReport(int32_t pc) {
  // Hex without prefix or padding: 0x1A0 reads "1A0".
  Host.Boxes.ShowMessage(QStringLiteral("Tandra"), tr("Break at: ") + QString::number(pc, 16).toUpper());
}

}  // namespace tandra
