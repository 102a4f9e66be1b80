#pragma once
// What the debugger window's tests share: a small counting cartridge with a label file, started in
// a main window whose frame timer only the test runs, and the debugger window opened over it.

#include <QApplication>
#include <QFile>
#include <QTest>

#include "files/machine_state.h"
#include "shell/debugger_window.h"
#include "shell/emulator_host.h"
#include "shell_test_support.h"

namespace tandra::testing {

// 0100 LD A,5 / 0102 Loop: INC A / 0103 LD (C000),A / 0106 CALL Bump / 0109 JR Loop
// 010B-010F NOPs / 0110 Bump: INC B / 0111 RET
inline QByteArray CountingProgram() {
  QByteArray code("\x3E\x05\x3C\xEA\x00\xC0\xCD\x10\x01\x18\xF7", 11);
  code.append(QByteArray(5, '\0'));
  code.append("\x04\xC9", 2);
  return code;
}

constexpr const char* Labels = "; written by hand\n00:0102 Loop\n00:0110 Bump\n00:C000 counter\n";

inline bool SameMachine(const Machine& a, const Machine& b) {
  return files::FieldsOf(a) == files::FieldsOf(b) && a.Ram == b.Ram;
}

// A started counting cartridge with its labels, the timer stopped so that only the test runs it.
struct Running : WindowUnderTest {
  Running() {
    WriteCartridge(Folder(), QStringLiteral("count.gb"), CountingProgram());
    {
      QFile labels(Folder().filePath(QStringLiteral("count.sym")));
      if (labels.open(QIODevice::WriteOnly)) labels.write(Labels);
    }
    StartFromList(QStringLiteral("count"));
    Window->Emulator().Halt();
    QTRY_VERIFY(!Host().ReadingLabels());
  }
  EmulatorHost& Host() { return Window->Emulator(); }
  const Machine& State() { return Host().State(); }
  DebuggerWindow* OpenDebugger() {
    QTest::keyClick(Window.get(), 'D');
    DebuggerWindow* debugger = Window->Debugger();
    if (!debugger) return nullptr;
    debugger->activateWindow();
    (void)QTest::qWaitForWindowActive(debugger);
    // The offscreen platform activates the window without telling the application, whose
    // active window decides where the window's shortcuts work.
    QApplication::setActiveWindow(debugger);
    return debugger;
  }
  // A key as typed in the debugger window.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Window->Debugger(), key, modifiers);
  }
};

}  // namespace tandra::testing
