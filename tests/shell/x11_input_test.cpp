// The joypad on a real X server: a virtual display (Xvfb) runs the program's real start-up and
// main window with its real message boxes, and xdotool sends keys and clicks through the server
// as a keyboard and a mouse would. Each scenario ends by checking the joypad state the game reads.
// Without Xvfb or xdotool, or when the display cannot start, the test is skipped with a message.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "debug/timeline.h"
#include "shell/cartridge_list.h"
#include "shell/emulator_host.h"
#include "shell/hot_area.h"
#include "shell/main_window.h"
#include "shell/overlay_image.h"
#include "shell/splash_box.h"
#include "shell/start_up.h"
#include "shell_test_support.h"

using namespace tandra;
using namespace tandra::testing;

namespace {

constexpr int SkipCode = 77;  // CTest's SKIP_RETURN_CODE for this test
constexpr int StepTimeoutMs = 15000;

// A virtual X display of its own, on the first free display number.
class VirtualDisplay {
 public:
  ~VirtualDisplay() {
    if (Server > 0) {
      kill(Server, SIGTERM);
      waitpid(Server, nullptr, 0);
    }
  }

  // Empty when the display is up; otherwise why it is not.
  std::string Start(const std::string& program) {
    int ready[2];
    if (pipe(ready) != 0) return "no pipe for the display number";
    Server = fork();
    if (Server < 0) return "cannot start a process";
    if (Server == 0) {
      // The display goes with the test, however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      // The server writes the display number it took to the descriptor once it accepts clients.
      execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0) {
      char c;
      if (read(ready[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(ready[0]);
    if (number.empty()) return "Xvfb did not start";
    Name = ":" + number;
    return {};
  }

  std::string Name;

 private:
  pid_t Server = -1;
};

// Runs xdotool to its end; it only hands events to the X server, which queues them for the
// program to take when the event loop runs.
QString XdotoolPath;
bool Xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(XdotoolPath, arguments);
  return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QStringList At(QPoint global) { return {"mousemove", QString::number(global.x()), QString::number(global.y())}; }

// Polls the event loop, modal boxes' loops included, until ready says so.
bool WaitUntil(const std::function<bool()>& ready) {
  QElapsedTimer clock;
  clock.start();
  while (!ready()) {
    if (clock.elapsed() > StepTimeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

int Failures = 0;
void Check(bool ok, const char* scenario, const char* what) {
  std::printf("%s %s: %s\n", ok ? "ok  " : "FAIL", scenario, what);
  std::fflush(stdout);
  if (!ok) ++Failures;
}

QMessageBox* OpenMessageBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() && box->windowHandle() && box->windowHandle()->isExposed() ? box : nullptr;
}

// Clicks OK on the first message box that opens. A box runs an event loop of its own until it
// closes, so this works from a timer, which that loop runs too.
class BoxCloser final : public QObject {
 public:
  BoxCloser() {
    connect(&Poll, &QTimer::timeout, this, [this] {
      QMessageBox* box = OpenMessageBox();
      if (!box) return;
      Poll.stop();
      QAbstractButton* ok = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
      Clicked = ok && Xdotool(At(ok->mapToGlobal(ok->rect().center())) + QStringList{"click", "1"});
    });
    Poll.start(5);
  }
  bool Clicked = false;

 private:
  QTimer Poll;
};

// The steps of the report: the list opened with a click on the name plate, Down and Enter on a
// cartridge file over 8 MiB, the refusal closed with a click on OK, the file replaced by a good
// cartridge and started with a double-click in the list. keysToWindow sends the keys to the
// main window itself instead of where the keyboard focus is.
void RefusedThenGoodCartridge(MainWindow& w, const QDir& folder, bool keysToWindow, const char* scenario) {
  const Controls c(w);
  const Machine& m = w.Emulator().State();
  {
    QFile big(folder.filePath("big.gb"));
    big.open(QIODevice::WriteOnly);
    big.resize(8 * 1024 * 1024 + 1);
  }
  const QStringList keyTarget =
      keysToWindow ? QStringList{"--window", QString::number(w.winId())} : QStringList{};
  auto key = [&](const char* name) { return Xdotool(QStringList{"key"} + keyTarget + QStringList{name}); };

  Xdotool(At(c.namePlate->mapToGlobal(c.namePlate->rect().center())) + QStringList{"click", "1"});
  Check(WaitUntil([&] { return c.cartridgeList->isVisible() && c.cartridgeList->count() == 1; }), scenario,
        "the name plate shows the list");
  key("Down");
  Check(WaitUntil([&] { return c.cartridgeList->currentRow() == 0 && m.JoyDirections == 0; }), scenario,
        "Down selects the entry and comes up");
  {
    const BoxCloser closer;
    key("Return");
    Check(WaitUntil([&] { return closer.Clicked && QApplication::activeModalWidget() == nullptr; }), scenario,
          "Enter on the large file opens the box, and OK closes it");
  }

  WriteCartridge(folder, "big.gb", LoopProgram(), 'G', 0x5A);
  QListWidgetItem* entry = c.cartridgeList->item(0);
  const QRect place = c.cartridgeList->visualItemRect(entry);
  Xdotool(At(c.cartridgeList->viewport()->mapToGlobal(place.center())) +
          QStringList{"click", "--repeat", "2", "--delay", "60", "1"});
  Check(WaitUntil([&] { return c.cartridgeList->isHidden() && ReadMem(m, 0x0150) == 0x5A; }), scenario,
        "a double-click starts the replaced file");
  const bool started = WaitUntil([&] { return w.FrameTimer().Enabled(); });
  Check(started && m.JoyButtons == 0 && m.JoyDirections == 0, scenario, "the game finds no input held");
  if (m.JoyButtons != 0) std::printf("     JoyButtons = %d (Start is 8)\n", m.JoyButtons);
}

// A key held down on the main window, then the X input focus moved to another window of the
// program: the key comes up though it is still held.
void FocusMovesAway(MainWindow& w, const char* scenario) {
  const Machine& m = w.Emulator().State();
  QWidget other;
  other.setWindowTitle(QStringLiteral("Other"));
  other.setGeometry(10, 10, 60, 40);
  other.show();
  Check(WaitUntil([&] { return other.windowHandle() && other.windowHandle()->isExposed(); }), scenario,
        "another window is up");
  Xdotool({"windowfocus", QString::number(w.winId())});
  Check(WaitUntil([&] { return w.isActiveWindow(); }), scenario, "the main window has the focus");
  Xdotool({"keydown", "Right"});
  Check(WaitUntil([&] { return m.JoyDirections == 1; }), scenario, "Right held");
  Xdotool({"windowfocus", QString::number(other.winId())});
  Check(WaitUntil([&] { return other.isActiveWindow(); }), scenario, "the other window takes the focus");
  Check(WaitUntil([&] { return m.JoyDirections == 0; }), scenario, "Right comes up with the focus gone");
  Xdotool({"keyup", "Right"});
}

QFileDialog* OpenFileDialog() {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed() ? dialog
                                                                                                       : nullptr;
}

// A key held on the main window, then the menu opened with a right click and Open Replay...
// clicked: the key let go while the file dialog has the keyboard comes up; a damaged replay typed
// into the dialog is refused in the box, closed with a click on OK, and the game runs on as it was.
void RefusedReplay(MainWindow& w, const QDir& folder, const char* scenario) {
  const Controls c(w);
  const Machine& m = w.Emulator().State();
  {
    QFile bad(folder.filePath("bad.tandra-replay"));
    bad.open(QIODevice::WriteOnly);
    bad.write("not a replay");
  }
  const int marker = ReadMem(m, 0x0150);
  Xdotool({"windowfocus", QString::number(w.winId())});
  Check(WaitUntil([&] { return w.isActiveWindow() && w.FrameTimer().Enabled(); }), scenario,
        "the game runs in the active main window");
  Xdotool({"keydown", "Right"});
  Check(WaitUntil([&] { return m.JoyDirections == 1; }), scenario, "Right held");
  // The bare body right of the screen.
  Xdotool(At(w.mapToGlobal(QPoint(215, 120))) + QStringList{"click", "3"});
  Check(WaitUntil([&] { return c.gameMenu->isVisible(); }), scenario, "a right click opens the menu");
  // The dialog and then the box run event loops of their own until they close, so both are
  // worked from timers, which those loops run too.
  bool dialogDone = false;
  QTimer script;
  QObject::connect(&script, &QTimer::timeout, [&] {
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog) return;
    script.stop();
    Xdotool({"windowfocus", QString::number(dialog->winId())});
    Check(WaitUntil([&] { return dialog->isActiveWindow(); }), scenario, "the file dialog takes the keyboard");
    Xdotool({"keyup", "Right"});
    Check(WaitUntil([&] { return m.JoyDirections == 0; }), scenario, "Right let go in the dialog comes up");
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    Xdotool({"type", "bad.tandra-replay"});
    Check(WaitUntil([&] { return name && name->text() == QStringLiteral("bad.tandra-replay"); }), scenario,
          "the name typed into the dialog");
    Xdotool({"key", "Return"});
    Check(WaitUntil([&] { return !dialog->isVisible(); }), scenario, "Return chooses it");
    dialogDone = true;
  });
  script.start(5);
  const BoxCloser closer;
  QAction* open = w.findChild<QAction*>(QStringLiteral("openReplayAction"));
  Xdotool(At(c.gameMenu->mapToGlobal(c.gameMenu->actionGeometry(open).center())) + QStringList{"click", "1"});
  Check(WaitUntil([&] { return dialogDone && closer.Clicked && QApplication::activeModalWidget() == nullptr; }),
        scenario, "the refusal comes in a box, and OK closes it");
  Check(WaitUntil([&] { return w.FrameTimer().Enabled(); }) && ReadMem(m, 0x0150) == marker && m.JoyDirections == 0,
        scenario, "the game runs on as it was, nothing held");
}

// Backspace held on the running game through the X server, auto-repeats and all: the timeline
// goes back while it is down, the game plays on once it is up, and the focus moving away ends
// rewinding as it releases the joypad.
void RewindHeldAndReleased(MainWindow& w, const char* scenario) {
  EmulatorHost& host = w.Emulator();
  const debug::Timeline& timeline = host.Debugger().Recorded;
  Check(WaitUntil([&] { return w.FrameTimer().Enabled() && timeline.Calls().size() >= 40; }), scenario,
        "the game has run 40 frames");
  Xdotool({"windowfocus", QString::number(w.winId())});
  Check(WaitUntil([&] { return w.isActiveWindow(); }), scenario, "the main window has the focus");
  Xdotool({"keydown", "BackSpace"});
  Check(WaitUntil([&] { return host.Rewinding(); }), scenario, "Backspace down starts rewinding");
  const uint64_t end = timeline.Calls().size();
  // Longer than the X server waits before it repeats a held key.
  Check(WaitUntil([&] { return timeline.Position().Call + 30 <= end; }), scenario,
        "held, it goes 30 frame calls back, the key repeating meanwhile");
  Check(host.Rewinding() && timeline.Calls().size() == end, scenario, "still rewinding, nothing dropped");
  Xdotool({"keyup", "BackSpace"});
  Check(WaitUntil([&] { return !host.Rewinding(); }), scenario, "Backspace up stops rewinding");
  const debug::TimelinePoint released = timeline.Position();
  Check(WaitUntil([&] { return timeline.Position().Call >= released.Call + 3; }), scenario,
        "the game plays on from the earlier point");

  QWidget other;
  other.setWindowTitle(QStringLiteral("Other"));
  other.setGeometry(10, 10, 60, 40);
  other.show();
  Xdotool({"windowfocus", QString::number(w.winId())});
  Check(WaitUntil([&] { return w.isActiveWindow(); }), scenario, "the main window has the focus again");
  Xdotool({"keydown", "BackSpace"});
  Check(WaitUntil([&] { return host.Rewinding(); }), scenario, "Backspace down rewinds again");
  Xdotool({"windowfocus", QString::number(other.winId())});
  Check(WaitUntil([&] { return other.isActiveWindow(); }), scenario, "the other window takes the focus");
  Check(WaitUntil([&] { return !host.Rewinding(); }), scenario, "rewinding ends with the focus gone");
  Xdotool({"keyup", "BackSpace"});
}

// The menu and Open... from the keyboard through the X server: the Menu key and Shift+F10 open the
// right-button menu, a window of its own that takes the keyboard, and Escape closes it; Ctrl+O
// opens the file dialog, which Escape closes.
void MenuFromTheKeyboard(MainWindow& w, const char* scenario) {
  const Controls c(w);
  Xdotool({"windowfocus", QString::number(w.winId())});
  Check(WaitUntil([&] { return w.isActiveWindow(); }), scenario, "the main window has the focus");
  for (const char* key : {"Menu", "shift+F10"}) {
    Xdotool({"key", key});
    Check(WaitUntil([&] { return c.gameMenu->isVisible(); }), scenario, key);
    Xdotool({"key", "Escape"});
    Check(WaitUntil([&] { return !c.gameMenu->isVisible() && w.isActiveWindow(); }), scenario,
          "Escape closes the menu, the main window active again");
  }
  bool dialogSeen = false;
  QTimer script;
  QObject::connect(&script, &QTimer::timeout, [&] {
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog) return;
    script.stop();
    dialogSeen = true;
    Xdotool({"windowfocus", QString::number(dialog->winId())});
    WaitUntil([&] { return dialog->isActiveWindow(); });
    Xdotool({"key", "Escape"});
  });
  script.start(5);
  Xdotool({"key", "ctrl+o"});
  Check(WaitUntil([&] { return dialogSeen && QApplication::activeModalWidget() == nullptr; }), scenario,
        "Ctrl+O opens the file dialog, and Escape closes it");
}

// With the power off a click on the power mark quits, so it asks first, in a box: No clicked, or
// Escape, leaves the window as it was.
void PowerMarkAsksBeforeQuitting(MainWindow& w, const char* scenario) {
  const Controls c(w);
  const QPoint mark = c.powerSwitch->mapToGlobal(c.powerSwitch->rect().center());
  const QPoint bareSkin = w.mapToGlobal(QPoint(215, 120));
  if (!c.powerLed->isHidden()) {
    Xdotool(At(mark) + QStringList{"click", "1"});
    Check(WaitUntil([&] { return c.powerLed->isHidden(); }), scenario, "a click with the power on switches it off");
  }
  for (const bool byKey : {false, true}) {
    // A click elsewhere first, so that the next one on the mark is no double-click.
    Xdotool(At(bareSkin) + QStringList{"click", "1"});
    QString asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QMessageBox* box = OpenMessageBox();
      if (!box) return;
      answer.stop();
      asked = box->text();
      QAbstractButton* no = box->button(QMessageBox::No);
      if (byKey) {
        Xdotool({"windowfocus", QString::number(box->winId())});
        WaitUntil([&] { return box->isActiveWindow(); });
        Xdotool({"key", "Escape"});
      } else if (no) {
        Xdotool(At(no->mapToGlobal(no->rect().center())) + QStringList{"click", "1"});
      }
    });
    answer.start(5);
    Xdotool(At(mark) + QStringList{"click", "1"});
    Check(WaitUntil([&] { return !asked.isEmpty() && QApplication::activeModalWidget() == nullptr; }), scenario,
          byKey ? "a click with the power off asks, and Escape answers"
                : "a click with the power off asks, and No answers");
    Check(asked == QStringLiteral("Quit Tandra?"), scenario, "the box asks \"Quit Tandra?\"");
    Check(w.isVisible() && c.powerLed->isHidden(), scenario, "the window stays, the power off");
  }
}

int Skip(const std::string& reason) {
  std::printf("SKIPPED: %s\n", reason.c_str());
  return SkipCode;
}

}  // namespace

// Its own main function rather than a QTest class: it starts the X server before the application.
int RunX11InputTest(int argc, char* argv[]) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  XdotoolPath = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  if (xvfb.isEmpty()) return Skip("no Xvfb to run a virtual X display (Debian package xvfb)");
  if (XdotoolPath.isEmpty()) return Skip("no xdotool to send keys and clicks (Debian package xdotool)");
  VirtualDisplay display;
  if (const std::string why = display.Start(xvfb.toStdString()); !why.empty()) return Skip(why);
  setenv("DISPLAY", display.Name.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  QApplication app(argc, argv);
  QTemporaryDir scratch;
  QDir::setCurrent(scratch.path());
  SplashBox splash;
  std::unique_ptr<MainWindow> window = StartUp(splash);
  MainWindow& w = *window;
  if (!WaitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); })) {
    std::printf("FAIL the main window never showed on %s\n", display.Name.c_str());
    return 1;
  }

  RefusedThenGoodCartridge(w, QDir(scratch.path()), false, "keys where the focus is");
  // A fresh start: the list shows again, with the large file back in place of the good one.
  RefusedThenGoodCartridge(w, QDir(scratch.path()), true, "keys sent to the main window");
  FocusMovesAway(w, "focus moved away");
  RefusedReplay(w, QDir(scratch.path()), "a refused replay");
  RewindHeldAndReleased(w, "Backspace held and released");
  MenuFromTheKeyboard(w, "the menu from the keyboard");
  PowerMarkAsksBeforeQuitting(w, "the power mark asks before it quits");
  return Failures == 0 ? 0 : 1;
}

TANDRA_SHELL_PROGRAM(RunX11InputTest, "x11_input");
