#include "shell/debugger_window.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "debug/address_text.h"
#include "debug/stop_set.h"
#include "shell/disassembly_view.h"
#include "shell/emulator_host.h"
#include "shell/frame_pacer.h"
#include "shell/memory_view.h"
#include "shell/register_view.h"
#include "shell/stack_view.h"
#include "shell/video_memory_view.h"
#include "shell/window_placement.h"

namespace tandra {

namespace {

constexpr int CommandsPerRow = 6;  // Run to Run To Line; the moves in time below

QLabel* Heading(const QString& text) {
  auto* heading = new QLabel(text);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  return heading;
}

}  // namespace

DebuggerWindow::DebuggerWindow(EmulatorHost& emulator, FramePacer& frameTimer, QWidget* owner)
    : QWidget(owner, Qt::Window), host(emulator), timer(frameTimer), mainWindow(owner) {
  setObjectName(QStringLiteral("debuggerWindow"));
  setWindowTitle(QStringLiteral("Tandra Debugger"));

  // Two rows, running and moving in time, so that the window fits a small or scaled screen.
  commandBar = new QWidget(this);
  auto* commands = new QGridLayout(commandBar);
  commands->setContentsMargins(0, 0, 0, 0);
  machineCommands = {
      AddCommand(QStringLiteral("Run"), Qt::Key_F5, "runAction", &DebuggerWindow::Run),
      AddCommand(QStringLiteral("Pause"), Qt::Key_F6, "pauseAction", &DebuggerWindow::Pause),
      AddCommand(QStringLiteral("Step Into"), Qt::Key_F11, "stepIntoAction", &DebuggerWindow::StepInto),
      AddCommand(QStringLiteral("Step Over"), Qt::Key_F10, "stepOverAction", &DebuggerWindow::StepOver),
      AddCommand(QStringLiteral("Step Out"), QKeySequence(Qt::SHIFT | Qt::Key_F11), "stepOutAction", &DebuggerWindow::StepOut),
      AddCommand(QStringLiteral("Run To Line"), Qt::Key_F4, "runToAction", &DebuggerWindow::RunToSelected),
      AddCommand(QStringLiteral("Step Back"), QKeySequence(Qt::SHIFT | Qt::Key_F7), "stepBackAction", &DebuggerWindow::StepBack),
      AddCommand(QStringLiteral("Step Forward"), Qt::Key_F7, "stepForwardAction", &DebuggerWindow::StepForward),
      AddCommand(QStringLiteral("Frame Back"), Qt::Key_PageUp, "frameBackAction", &DebuggerWindow::FrameBack),
      AddCommand(QStringLiteral("Frame Forward"), Qt::Key_PageDown, "frameForwardAction", &DebuggerWindow::FrameForward),
      AddCommand(QStringLiteral("Reverse Continue"), QKeySequence(Qt::SHIFT | Qt::Key_F5), "reverseContinueAction",
                 &DebuggerWindow::ReverseContinue),
  };
  // Pause stops, and runs nothing: it stays on with the power off.
  machineCommands.erase(machineCommands.begin() + 1);
  commands->setColumnStretch(CommandsPerRow, 1);

  status = new QLabel(this);
  status->setObjectName(QStringLiteral("statusLine"));
  status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  watchEntry = new QLineEdit(this);
  watchEntry->setObjectName(QStringLiteral("watchEntry"));
  watchEntry->setPlaceholderText(QStringLiteral("Watch: address or label"));
  watchEntry->setMinimumWidth(watchEntry->fontMetrics().horizontalAdvance(watchEntry->placeholderText()) + 24);
  connect(watchEntry, &QLineEdit::returnPressed, this, &DebuggerWindow::WatchEntered);

  registers = new RegisterView(this);
  registers->setObjectName(QStringLiteral("registerView"));
  stack = new StackView(this);
  stack->setObjectName(QStringLiteral("stackView"));
  listing = new DisassemblyView(this);
  listing->setObjectName(QStringLiteral("disassemblyView"));
  listing->MarginClicked = [this](int32_t address) { ToggleBreakpoint(address); };

  lowerPages = new QTabWidget(this);
  lowerPages->setObjectName(QStringLiteral("lowerPages"));
  memory = new MemoryView(nullptr);
  memory->setObjectName(QStringLiteral("memoryView"));
  memory->Entered = [this] { MemoryAddressEntered(); };
  videoMemory = new VideoMemoryView(nullptr);
  videoMemory->setObjectName(QStringLiteral("videoMemoryView"));
  lowerPages->addTab(memory, QStringLiteral("Memory"));
  lowerPages->addTab(videoMemory, QStringLiteral("Video Memory"));
  connect(lowerPages, &QTabWidget::currentChanged, this, [this] { Refresh(false); });

  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(status, 1);
  statusRow->addWidget(watchEntry);

  auto* registerColumn = new QVBoxLayout;
  registerColumn->addWidget(Heading(QStringLiteral("Registers")));
  registerColumn->addWidget(registers);
  registerColumn->addStretch();
  auto* stackColumn = new QVBoxLayout;
  stackColumn->addWidget(Heading(QStringLiteral("Stack")));
  stackColumn->addWidget(stack);
  stackColumn->addStretch();

  auto* middle = new QHBoxLayout;
  middle->addWidget(listing, 1);
  middle->addLayout(registerColumn);
  middle->addSpacing(12);
  middle->addLayout(stackColumn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(commandBar);
  layout->addLayout(statusRow);
  layout->addLayout(middle, 3);
  layout->addWidget(lowerPages, 2);

  connect(&host, &EmulatorHost::StateChanged, this, &DebuggerWindow::Refresh);
  connect(&host, &EmulatorHost::Stopped, status, &QLabel::setText);
  connect(&host, &EmulatorHost::PowerChanged, this, &DebuggerWindow::PowerChanged);
  PowerChanged(host.PowerOn());
  // A window that goes while open closes the debugger as hiding it would. Tied to the host, so
  // that nothing is called when the host has gone first.
  connect(this, &QObject::destroyed, &host, [emulator = &host] { emulator->SetDebuggerOpen(false); });
}

QAction* DebuggerWindow::AddCommand(const QString& text, const QKeySequence& key, const char* name,
                                    void (DebuggerWindow::*command)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(key);
  // The window's own keys work wherever its focus is, the address boxes included.
  action->setShortcutContext(Qt::WindowShortcut);
  action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
  connect(action, &QAction::triggered, this, command);
  addAction(action);
  auto* button = new QToolButton(commandBar);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* commands = static_cast<QGridLayout*>(commandBar->layout());
  const int placed = commands->count();
  commands->addWidget(button, placed / CommandsPerRow, placed % CommandsPerRow);
  return action;
}

void DebuggerWindow::Open() {
  // Laid out at its natural size the first time, so that the place is worked out for that size.
  if (!shownBefore) {
    ensurePolished();
    layout()->activate();
    adjustSize();
  }
  Place();
  show();
  shownBefore = true;
  // The frame's decorations, and the pages' final sizes, are known once it is shown and its
  // events have run: a window they took off the screen moves.
  PlaceIfOffScreen();
  QMetaObject::invokeMethod(this, &DebuggerWindow::PlaceIfOffScreen, Qt::QueuedConnection);
  raise();
  activateWindow();
}

void DebuggerWindow::PlaceIfOffScreen() {
  const QRect frame = frameGeometry();
  const QList<QScreen*> screens = QGuiApplication::screens();
  const bool onScreen = std::any_of(screens.begin(), screens.end(),
                                    [&frame](QScreen* screen) { return screen->availableGeometry().contains(frame); });
  if (!onScreen) Place();
}

void DebuggerWindow::Place() {
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
  const QRect mainFrame = mainWindow ? mainWindow->frameGeometry() : QRect();
  const QSize frame = frameGeometry().size();
  const QRect target = PlaceBeside(mainFrame, frame, screens, place);
  if (target.size() != frame) resize(size() - (frame - target.size()));
  move(target.topLeft());
}

// With the power off, every command that runs or moves the machine waits for it to come back.
void DebuggerWindow::PowerChanged(bool on) {
  for (QAction* command : machineCommands) command->setEnabled(on);
  const QString off = QStringLiteral("Power off: the commands that run the machine wait for the power");
  if (!on) {
    status->setText(off);
  } else if (status->text() == off) {
    status->clear();
  }
}

void DebuggerWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  host.SetDebuggerOpen(true);
  Refresh(true);
}

void DebuggerWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising is not closing: the debugger goes on working for the window to come back to.
  if (event->spontaneous()) return;
  place = pos();
  host.SetDebuggerOpen(false);
}

void DebuggerWindow::Refresh(bool everything) {
  if (!isVisible()) return;
  const Machine& m = host.State();
  registers->Show(m);
  stack->Show(m);
  listing->Show(m, host.Debugger(), everything);
  memory->Show(m, host.Debugger());
  videoMemory->Show(m);
}

void DebuggerWindow::Run() {
  status->setText(QStringLiteral("Running"));
  timer.SetEnabled(true);
}

void DebuggerWindow::Pause() { host.Pause(); }

void DebuggerWindow::StepInto() { host.SingleStep(); }
void DebuggerWindow::StepOver() { host.StepOver(); }
void DebuggerWindow::StepOut() { host.StepOut(); }

void DebuggerWindow::RunToSelected() {
  if (listing->Selected() >= 0) host.RunTo(listing->Selected());
}

void DebuggerWindow::StepBack() {
  if (!host.StepBack()) status->setText(QStringLiteral("Nothing recorded before this point"));
}

void DebuggerWindow::FrameBack() {
  if (!host.FrameBack()) status->setText(QStringLiteral("Nothing recorded before this point"));
}

void DebuggerWindow::FrameForward() {
  if (!host.FrameForward()) status->setText(QStringLiteral("Already at the newest point"));
}

void DebuggerWindow::ReverseContinue() { host.ReverseContinue(); }

void DebuggerWindow::StepForward() {
  if (!host.StepForward()) status->setText(QStringLiteral("Already at the newest point"));
}

void DebuggerWindow::ToggleBreakpoint(int32_t address) {
  debug::StopSet& stops = host.Debugger().Stops;
  if (!debug::RemoveBreakpoint(stops, address)) debug::AddBreakpoint(stops, address);
  listing->update();
}

// An empty box clears the watch; a text that is no address leaves it as it was and says so.
void DebuggerWindow::WatchEntered() {
  debug::StopSet& stops = host.Debugger().Stops;
  const QString text = watchEntry->text().trimmed();
  if (text.isEmpty()) {
    debug::ClearWatch(stops);
    status->setText(QStringLiteral("No watch"));
    return;
  }
  if (const std::optional<int32_t> address = debug::ParseAddress(text.toStdString(), host.Debugger().Symbols)) {
    debug::SetWatch(stops, *address);
    status->setText(QStringLiteral("Watching ") + QStringLiteral("%1").arg(*address, 4, 16, QLatin1Char('0')).toUpper());
  } else {
    status->setText(QStringLiteral("Not an address or label: %1").arg(text));
  }
}

// Enter shows the typed address at once, paused or not; a text that is no address says so.
void DebuggerWindow::MemoryAddressEntered() {
  if (memory->Follow(host.Debugger())) {
    Refresh(false);
  } else {
    status->setText(QStringLiteral("Not an address or label: %1").arg(memory->Typed()));
  }
}

}  // namespace tandra
