#include "shell/emulator_host.h"

#include <QFile>
#include <QMetaObject>

#include "shell/dialogs.h"
#include "shell/frame_pacer.h"

namespace tandra {

namespace {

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
  return {false, 0};
}

}  // namespace

EmulatorHost::EmulatorHost(FramePacer& timer, Dialogs& dialogs, const QString& dataFolder)
    : Timer(timer),
      Boxes(dialogs),
      Events_(*this),
      Session_(Events_, {.Recording = true, .FilesBeside = true, .DataFolder = QFile::encodeName(dataFolder).toStdString()}) {}

EmulatorHost::~EmulatorHost() = default;

Result<void> EmulatorHost::LoadCartridge(const QString& fileName) { return LoadCartridge(QFile::encodeName(fileName)); }

Result<void> EmulatorHost::LoadCartridge(const QByteArray& path) { return Session_.LoadCartridge(path.toStdString()); }

void EmulatorHost::Press(JoypadInput input) { Session_.Press(BitOf(input)); }
void EmulatorHost::Release(JoypadInput input) { Session_.Release(BitOf(input)); }

void EmulatorHost::Events::TicksWanted(bool on) { Host.Timer.SetEnabled(on); }

// Work posted from a reader thread runs on the window's thread; once the host is gone it is
// dropped with it.
void EmulatorHost::Events::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(&Host, std::move(work), Qt::QueuedConnection);
}

void EmulatorHost::Events::BreakReport(int32_t pc) {
  Host.Boxes.ShowMessage(QStringLiteral("Tandra"), tr("Break at: ") + QString::number(pc, 16).toUpper());
}

}  // namespace tandra
