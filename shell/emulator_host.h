#pragma once
// The window's side of the session (session/session.h): the one shell object that touches the
// machine. It owns the session and adapts it to Qt: the session's ticks become the frame timer,
// its news become signals for any number of views, its words QStrings, the labels read on another
// thread come back through the event loop, and the break report is a message box. Every rule of
// what the commands do lives in the session.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/machine.h"
#include "core/result.h"
#include "debug/debugger.h"
#include "debug/edits.h"
#include "files/sha1.h"
#include "session/session.h"
#include "shell/joypad_keys.h"
#include "video/frame_buffer.h"

namespace tandra {

class Dialogs;
}  // namespace tandra
class QProgressDialog;
namespace tandra {
class FramePacer;

class EmulatorHost final : public QObject {
  Q_OBJECT

 public:
  // dataFolder: where a cartridge's debugger session goes when its own folder cannot be written.
  EmulatorHost(FramePacer& timer, Dialogs& dialogs, const QString& dataFolder = {});
  ~EmulatorHost() override;

  session::Session& Session() { return Session_; }
  session::RunMode Mode() const { return Session_.Mode(); }

  void CreateFrameBuffer() { Session_.CreateFrameBuffer(); }
  void DeleteFrame() { Session_.DeleteFrame(); }
  const FrameBuffer* Frame() const { return Session_.Frame(); }

  Result<void> LoadCartridge(const QByteArray& path);  // the file system's bytes
  Result<void> LoadCartridge(const QString& fileName);
  bool ReadingLabels() const { return Session_.ReadingLabels(); }
  bool TitleFirstByteNonZero() const { return Session_.TitleFirstByteNonZero(); }
  void ResetCpu() { Session_.Reset(); }
  const std::optional<files::Sha1Digest>& CartridgeSha1() const { return Session_.CartridgeSha1(); }

  Result<void> SaveState(const std::string& path) { return Session_.SaveState(path); }
  Result<void> LoadState(const std::string& path) { return Session_.LoadState(path); }
  Result<void> SaveReplay(const std::string& path) { return Session_.SaveReplay(path); }
  // A long replay opens with a progress box whose Cancel ends it, the window answering meanwhile;
  // a cancelled opening is refused with OpeningCancelled() true.
  Result<void> OpenReplay(const std::string& replayPath);
  Result<void> OpenReplay(const std::string& replayPath, const QByteArray& cartridgePath);
  bool OpeningCancelled() const { return Session_.OpeningCancelled(); }

  // The frame timer's tick.
  bool RunFrame() { return Session_.RunFrame(); }
  void Run() { Session_.Run(); }
  void Halt() { Session_.Halt(); }
  void SingleStep() { Session_.Step(); }
  void Press(JoypadInput input);
  void Release(JoypadInput input);
  void SetRewinding(bool on) { Session_.SetRewinding(on); }
  bool Rewinding() const { return Session_.Rewinding(); }
  int32_t BreakAddress() const { return Session_.BreakAddress(); }
  bool SetBreakAddress(const QString& text) { return Session_.SetBreakAddress(text.toStdString()); }

  void SetDebuggerOpen(bool open) { Session_.SetDebuggerOpen(open); }
  bool DebuggerOpen() const { return Session_.DebuggerOpen(); }
  debug::Debugger& Debugger() { return Session_.Debugger(); }
  const debug::Debugger& Debugger() const { return Session_.Debugger(); }
  void StepOver() { Session_.StepOver(); }
  void StepOut() { Session_.StepOut(); }
  void RunTo(int32_t address) { Session_.RunTo(address); }
  void Pause() { Session_.Pause(); }
  [[nodiscard]] bool StepBack() { return Session_.StepBack(); }
  [[nodiscard]] bool StepForward() { return Session_.StepForward(); }
  [[nodiscard]] bool FrameBack() { return Session_.FrameBack(); }
  [[nodiscard]] bool FrameForward() { return Session_.FrameForward(); }
  void ReverseContinue() { Session_.ReverseContinue(); }
  void LastWrite(int32_t address) { Session_.LastWrite(address); }
  bool SearchingBack() const { return Session_.SearchingBack(); }
  // Before a change from outside (an edit, a loaded state) that would drop more than a few
  // seconds of the recorded future: asks the user, the game held meanwhile; true to go on.
  bool ConfirmChange();
  // words, then how much of the recorded future the last change dropped.
  QString WithDropped(const QString& words) const;
  Result<void> EditMemory(int32_t address, int32_t value) { return Session_.EditMemory(address, value); }
  Result<void> EditRegister(debug::RegisterName r, int32_t value) { return Session_.EditRegister(r, value); }

  // The cartridge's debugger session, kept when it closes; the failure's words when it could not be.
  Result<void> SaveSession() { return Session_.SaveDebugSession(); }
  QString SessionMemoryAddress() const { return QString::fromStdString(Session_.DebugSessionMemoryAddress()); }
  void SetSessionMemoryAddress(const QString& text) { Session_.SetDebugSessionMemoryAddress(text.toStdString()); }

  void SetPowerOn(bool on) { Session_.SetPowerOn(on); }
  bool PowerOn() const { return Session_.PowerOn(); }

  Machine& State() { return Session_.State(); }
  const Machine& State() const { return Session_.State(); }

 signals:
  void FrameReady(const FrameBuffer& frame);
  void StateChanged(bool everything);
  void Stopped(const QString& words);
  void CartridgeStarted();
  void LabelsReady();
  void Edited();
  void SessionLoaded(const QString& memoryAddress);
  void PowerChanged(bool on, const QString& ended);
  void RewindReachedOldest();

 private:
  // The session's news, turned into the host's signals and its timer.
  class Events final : public session::SessionEvents {
   public:
    explicit Events(EmulatorHost& host) : Host(host) {}
    void TicksWanted(bool on) override;
    void Post(std::function<void()> work) override;
    void FrameReady(const FrameBuffer& frame) override { emit Host.FrameReady(frame); }
    void StateChanged(bool everything) override { emit Host.StateChanged(everything); }
    void Told(const std::string& words) override { emit Host.Stopped(QString::fromStdString(words)); }
    void BreakReport(int32_t pc) override;
    void CartridgeStarted() override { emit Host.CartridgeStarted(); }
    void LabelsReady() override { emit Host.LabelsReady(); }
    void Edited() override { emit Host.Edited(); }
    void SessionLoaded(const std::string& memoryAddress) override {
      emit Host.SessionLoaded(QString::fromStdString(memoryAddress));
    }
    void PowerChanged(bool on, const std::string& ended) override {
      emit Host.PowerChanged(on, QString::fromStdString(ended));
    }
    void RewindReachedOldest() override { emit Host.RewindReachedOldest(); }
    bool ReplayProgress(uint64_t done, uint64_t total) override;

   private:
    EmulatorHost& Host;
  };

  FramePacer& Timer;
  Dialogs& Boxes;
  // Shown while a long replay opens, with its Cancel; gone once the opening ends.
  std::unique_ptr<QProgressDialog> Progress;
  Events Events_;
  session::Session Session_;
};

}  // namespace tandra
