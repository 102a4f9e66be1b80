#include "shell/debugger_window.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "debug/address_text.h"
#include "debug/memory_search.h"
#include "debug/stop_set.h"
#include "shell/call_stack_view.h"
#include "shell/disassembly_view.h"
#include "shell/emulator_host.h"
#include "shell/frame_pacer.h"
#include "shell/memory_grid.h"
#include "shell/memory_view.h"
#include "shell/register_view.h"
#include "shell/stack_view.h"
#include "shell/stop_list_view.h"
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

QString DebuggerWindow::AddressForms() {
  return tr("An address in hex (0150, $0150), in decimal after # (#336), with its ROM bank (02:4000), or a label");
}

DebuggerWindow::DebuggerWindow(EmulatorHost& emulator, QWidget* owner)
    : QWidget(owner, Qt::Window), host(emulator), mainWindow(owner) {
  setObjectName(QStringLiteral("debuggerWindow"));
  setWindowTitle(tr("Tandra Debugger"));

  // Two rows, running and moving in time, so that the window fits a small or scaled screen.
  commandBar = new QWidget(this);
  auto* commands = new QGridLayout(commandBar);
  commands->setContentsMargins(0, 0, 0, 0);
  machineCommands = {
      AddCommand(tr("Run"), Qt::Key_F5, "runAction", &DebuggerWindow::Run),
      AddCommand(tr("Pause"), Qt::Key_F6, "pauseAction", &DebuggerWindow::Pause),
      AddCommand(tr("Step Into"), Qt::Key_F11, "stepIntoAction", &DebuggerWindow::StepInto),
      AddCommand(tr("Step Over"), Qt::Key_F10, "stepOverAction", &DebuggerWindow::StepOver),
      AddCommand(tr("Step Out"), QKeySequence(Qt::SHIFT | Qt::Key_F11), "stepOutAction", &DebuggerWindow::StepOut),
      AddCommand(tr("Run To Line"), Qt::Key_F4, "runToAction", &DebuggerWindow::RunToSelected),
      AddCommand(tr("Step Back"), QKeySequence(Qt::SHIFT | Qt::Key_F7), "stepBackAction", &DebuggerWindow::StepBack),
      AddCommand(tr("Step Forward"), Qt::Key_F7, "stepForwardAction", &DebuggerWindow::StepForward),
      AddCommand(tr("Frame Back"), Qt::Key_PageUp, "frameBackAction", &DebuggerWindow::FrameBack),
      AddCommand(tr("Frame Forward"), Qt::Key_PageDown, "frameForwardAction", &DebuggerWindow::FrameForward),
      AddCommand(tr("Reverse Continue"), QKeySequence(Qt::SHIFT | Qt::Key_F5), "reverseContinueAction",
                 &DebuggerWindow::ReverseContinue),
  };
  // Pause stops, and runs nothing: it stays on with the power off.
  machineCommands.erase(machineCommands.begin() + 1);
  commands->setColumnStretch(CommandsPerRow, 1);

  status = new QLabel;
  status->setObjectName(QStringLiteral("statusLine"));
  status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long stop or news line wraps in the width the window has: its length never widens the window.
  status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status->setWordWrap(true);
  status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // One line high whatever it says, as high as the Watch box beside it, so that the views below
  // never move: the words of a stop show, and the news below them scrolls into view or shows in
  // the tooltip.
  statusArea = new QScrollArea(this);
  statusArea->setObjectName(QStringLiteral("statusArea"));
  statusArea->setWidget(status);
  statusArea->setWidgetResizable(true);
  statusArea->setFrameShape(QFrame::NoFrame);
  statusArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  statusArea->setBackgroundRole(QPalette::Window);
  statusArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  watchEntry = new QLineEdit(this);
  watchEntry->setObjectName(QStringLiteral("watchEntry"));
  watchEntry->setPlaceholderText(tr("Watch: address or label"));
  watchEntry->setMinimumWidth(watchEntry->fontMetrics().horizontalAdvance(watchEntry->placeholderText()) + 24);
  watchEntry->setToolTip(AddressForms());
  statusArea->setFixedHeight(std::max(watchEntry->sizeHint().height(), status->fontMetrics().lineSpacing()));
  connect(watchEntry, &QLineEdit::returnPressed, this, &DebuggerWindow::WatchEntered);

  registers = new RegisterView(this);
  registers->setObjectName(QStringLiteral("registerView"));
  stack = new StackView(this);
  stack->setObjectName(QStringLiteral("stackView"));
  registers->Edited = [this](debug::RegisterName r, const QString& text) { RegisterEdited(r, text); };
  listing = new DisassemblyView(this);
  listing->setObjectName(QStringLiteral("disassemblyView"));
  listing->MarginClicked = [this](int32_t address) { ToggleBreakpoint(address); };

  // Browsing the listing: Go to (Ctrl+G) and back to PC (Ctrl+P). Neither runs the machine, so
  // both stay on with the power off.
  goToEntry = new QLineEdit(this);
  goToEntry->setObjectName(QStringLiteral("goToEntry"));
  goToEntry->setPlaceholderText(tr("Go to: address or label (Ctrl+G)"));
  goToEntry->setToolTip(AddressForms());
  connect(goToEntry, &QLineEdit::returnPressed, this, &DebuggerWindow::GoToEntered);
  auto* goTo = new QAction(tr("Go To"), this);
  goTo->setObjectName(QStringLiteral("goToAction"));
  goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  goTo->setShortcutContext(Qt::WindowShortcut);
  connect(goTo, &QAction::triggered, this, [this] {
    goToEntry->setFocus(Qt::ShortcutFocusReason);
    goToEntry->selectAll();
  });
  addAction(goTo);
  auto* showPc = new QAction(tr("Show PC"), this);
  showPc->setObjectName(QStringLiteral("showPcAction"));
  showPc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  showPc->setShortcutContext(Qt::WindowShortcut);
  showPc->setToolTip(tr("Show PC (%1): the listing follows PC again")
                         .arg(showPc->shortcut().toString(QKeySequence::NativeText)));
  connect(showPc, &QAction::triggered, this, &DebuggerWindow::ShowPc);
  addAction(showPc);
  auto* showPcButton = new QToolButton(this);
  showPcButton->setDefaultAction(showPc);
  showPcButton->setToolButtonStyle(Qt::ToolButtonTextOnly);

  lowerPages = new QTabWidget(this);
  lowerPages->setObjectName(QStringLiteral("lowerPages"));
  memory = new MemoryView(nullptr);
  memory->setObjectName(QStringLiteral("memoryView"));
  memory->findChild<QLineEdit*>(QStringLiteral("memoryAddress"))->setToolTip(AddressForms());
  memory->Entered = [this] { MemoryAddressEntered(); };
  memory->SearchEntered = [this] { SearchMemory(); };
  memory->Grid()->EditEntered = [this](int32_t address, const QString& text) { return MemoryEdited(address, text); };
  memory->Grid()->LastWriteWanted = [this](int32_t address) { host.LastWrite(address); };
  machineCommands.push_back(memory->Grid()->LastWriteAction());  // it moves the machine
  videoMemory = new VideoMemoryView(nullptr);
  videoMemory->setObjectName(QStringLiteral("videoMemoryView"));
  stopList = new StopListView(nullptr, host.Debugger(), host.State());
  stopList->setObjectName(QStringLiteral("stopListView"));
  stopList->Changed = [this] { listing->update(); };
  lowerPages->addTab(memory, tr("Memory"));
  lowerPages->addTab(videoMemory, tr("Video Memory"));
  lowerPages->addTab(stopList, tr("Breakpoints"));
  calls = new CallStackView(nullptr);
  calls->setObjectName(QStringLiteral("callStackView"));
  calls->FrameClicked = [this](int32_t address) { ShowFrame(address); };
  lowerPages->addTab(calls, tr("Calls"));
  connect(lowerPages, &QTabWidget::currentChanged, this, [this] { ShowViews(false); });

  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(statusArea, 1);
  statusRow->addWidget(watchEntry);

  auto* registerColumn = new QVBoxLayout;
  registerColumn->addWidget(Heading(tr("Registers")));
  registerColumn->addWidget(registers);
  registerColumn->addStretch();
  auto* stackColumn = new QVBoxLayout;
  stackColumn->addWidget(Heading(tr("Stack")));
  stackColumn->addWidget(stack);
  stackColumn->addStretch();

  auto* listingBar = new QHBoxLayout;
  listingBar->addWidget(goToEntry, 1);
  listingBar->addWidget(showPcButton);
  auto* listingColumn = new QVBoxLayout;
  listingColumn->addLayout(listingBar);
  listingColumn->addWidget(listing, 1);

  auto* middle = new QHBoxLayout;
  middle->addLayout(listingColumn, 1);
  middle->addLayout(registerColumn);
  middle->addSpacing(12);
  middle->addLayout(stackColumn);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(commandBar);
  layout->addLayout(statusRow);
  layout->addLayout(middle, 3);
  layout->addWidget(lowerPages, 2);

  connect(&host, &EmulatorHost::StateChanged, this, &DebuggerWindow::Refresh);
  connect(&host, &EmulatorHost::Edited, this, [this] { ShowViews(true); });
  connect(&host, &EmulatorHost::Stopped, this, &DebuggerWindow::Say);
  connect(&host, &EmulatorHost::PowerChanged, this, &DebuggerWindow::PowerChanged);
  connect(&host, &EmulatorHost::SessionLoaded, this, &DebuggerWindow::SessionLoaded);
  // A label typed into the Go to box was the previous cartridge's.
  connect(&host, &EmulatorHost::CartridgeStarted, goToEntry, &QLineEdit::clear);
  // A session read before the window was made.
  if (!host.SessionMemoryAddress().isEmpty()) SessionLoaded(host.SessionMemoryAddress());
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

void DebuggerWindow::Say(const QString& words) {
  status->setText(words);
  status->setToolTip(words);
  statusArea->verticalScrollBar()->setValue(0);
}

// With the power off, every command that runs or moves the machine waits for it to come back;
// the line below says what the power off ended.
void DebuggerWindow::PowerChanged(bool on, const QString& ended) {
  for (QAction* command : machineCommands) command->setEnabled(on);
  const QString off = tr("Power off: the commands that run the machine wait for the power");
  if (!on) {
    Say(ended.isEmpty() ? off : off + QLatin1Char('\n') + ended);
  } else if (status->text().startsWith(off)) {
    Say(QString());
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
  listing->FollowPc();
  ShowViews(everything);
}

void DebuggerWindow::ShowViews(bool everything) {
  if (!isVisible()) return;
  const Machine& m = host.State();
  registers->Show(m);
  stack->Show(m);
  listing->Show(m, host.Debugger(), everything);
  memory->Show(m, host.Debugger());
  videoMemory->Show(m);
  if (stopList->isVisible()) stopList->Show();
  // Worked out by playing the recording, so only while the page is in sight.
  if (calls->isVisible()) {
    debug::Debugger& debugger = host.Debugger();
    calls->Show(debugger.CallChains.At(debugger.Recorded, host.State()), m, debugger.Symbols);
  }
}

void DebuggerWindow::Run() {
  Say(tr("Running"));
  host.Run();
}

void DebuggerWindow::Pause() { host.Pause(); }

void DebuggerWindow::StepInto() { host.SingleStep(); }
void DebuggerWindow::StepOver() { host.StepOver(); }
void DebuggerWindow::StepOut() { host.StepOut(); }

void DebuggerWindow::RunToSelected() {
  if (listing->Selected() >= 0) host.RunTo(listing->Selected());
}

void DebuggerWindow::StepBack() {
  if (!host.StepBack()) Say(tr("Nothing recorded before this point"));
}

void DebuggerWindow::FrameBack() {
  if (!host.FrameBack()) Say(tr("Nothing recorded before this point"));
}

void DebuggerWindow::FrameForward() {
  if (!host.FrameForward()) Say(tr("Already at the newest point"));
}

void DebuggerWindow::ReverseContinue() { host.ReverseContinue(); }

void DebuggerWindow::StepForward() {
  if (!host.StepForward()) Say(tr("Already at the newest point"));
}

void DebuggerWindow::ToggleBreakpoint(int32_t address) {
  debug::StopSet& stops = host.Debugger().Stops;
  if (!debug::RemoveBreakpoint(stops, address)) debug::AddBreakpoint(stops, address);
  listing->update();
  stopList->Show();
}

// An empty box clears the watch; a text that is no address leaves it as it was and says so.
void DebuggerWindow::WatchEntered() {
  debug::StopSet& stops = host.Debugger().Stops;
  const QString text = watchEntry->text().trimmed();
  if (text.isEmpty()) {
    debug::ClearWatch(stops);
    Say(tr("No watch"));
    stopList->Show();
    return;
  }
  // A bank typed with the address is passed over: the watch is on the address, whatever is mapped.
  if (const std::optional<debug::BoxAddress> address =
          debug::ParseBoxAddress(text.toStdString(), host.Debugger().Symbols)) {
    debug::SetWatch(stops, address->Address);
    Say(tr("Watching ") + QStringLiteral("%1").arg(address->Address, 4, 16, QLatin1Char('0')).toUpper());
  } else {
    Say(tr("Not an address or label: %1").arg(text));
  }
  stopList->Show();
}

// Enter shows the typed address at once, paused or not; a text that is no address says so.
void DebuggerWindow::MemoryAddressEntered() {
  if (memory->Follow(host.Debugger())) {
    host.SetSessionMemoryAddress(
        QString::fromStdString(debug::SessionTextFromBox(memory->Typed().toStdString(), host.Debugger().Symbols)));
    ShowViews(false);
    Say(tr("Memory at %1").arg(Place(memory->Start(), memory->Bank())));
  } else {
    Say(tr("Not an address or label: %1").arg(memory->Typed()));
  }
}

QString DebuggerWindow::Place(int32_t address, int32_t bank) const {
  QString text = QString::fromStdString(debug::HexText(address, 4));
  if (bank != debug::BoxAddress::NoBank && address >= 0x4000 && address <= 0x7FFF) {
    text = QString::fromStdString(debug::HexText(bank, 2)) + QLatin1Char(':') + text;
  } else {
    bank = host.State().RomBank;
  }
  const std::string_view label = debug::LabelAt(host.Debugger().Symbols, address, bank);
  if (!label.empty()) text += QStringLiteral(" (%1)").arg(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
  return text;
}

void DebuggerWindow::GoToEntered() {
  const QString text = goToEntry->text().trimmed();
  const std::optional<debug::BoxAddress> address = debug::ParseBoxAddress(text.toStdString(), host.Debugger().Symbols);
  if (!address) {
    Say(tr("Not an address or label: %1").arg(text));
    return;
  }
  listing->GoTo(address->Address, address->Bank);
  listing->setFocus(Qt::OtherFocusReason);
  Say(tr("Listing at %1").arg(Place(address->Address, address->Bank)));
}

void DebuggerWindow::ShowFrame(int32_t address) {
  listing->GoTo(address);
  Say(tr("Listing at %1").arg(Place(address)));
}

void DebuggerWindow::ShowPc() {
  listing->ShowPc();
  Say(tr("Listing at PC %1").arg(Place(host.State().PC)));
}

// The grid takes hex digits only; what reaches here is still read as a byte before the host
// writes it, and a refusal (the cartridge area) says why.
bool DebuggerWindow::MemoryEdited(int32_t address, const QString& text) {
  const std::optional<int32_t> value = debug::ParseHexValue(text.toStdString(), 0xFF);
  if (!value) {
    Say(tr("Not a byte (00-FF): %1").arg(text));
    return false;
  }
  if (!host.ConfirmChange()) {
    Say(tr("Not written: the recorded future is kept"));
    return false;
  }
  if (const Result<void> edited = host.EditMemory(address, *value); !edited) {
    Say(QString::fromStdString(edited.Failure().Message));
    return false;
  }
  Say(host.WithDropped(tr("Wrote %1 at %2")
                      .arg(QString::fromStdString(debug::HexText(*value, 2)), QString::fromStdString(debug::HexText(address, 4)))));
  return true;
}

void DebuggerWindow::RegisterEdited(debug::RegisterName r, const QString& text) {
  const QString name = QString::fromUtf8(debug::NameOf(r).data(), static_cast<qsizetype>(debug::NameOf(r).size()));
  const std::optional<int32_t> value = debug::ParseHexValue(text.toStdString(), debug::MaximumOf(r));
  if (value && !host.ConfirmChange()) {
    Say(tr("Not set: the recorded future is kept"));
    registers->Show(host.State());
    return;
  }
  const Result<void> edited =
      value ? host.EditRegister(r, *value) : Result<void>(Error{name.toStdString() + " takes hex digits up to " +
                                                                  debug::HexText(debug::MaximumOf(r), 1) + ", not " +
                                                                  text.toStdString()});
  if (!edited) {
    Say(QString::fromStdString(edited.Failure().Message));
    registers->Show(host.State());
    return;
  }
  const int digits = debug::MaximumOf(r) > 0xFF ? 4 : debug::MaximumOf(r) > 1 ? 2 : 1;
  Say(host.WithDropped(tr("Set %1 to %2").arg(name, QString::fromStdString(debug::HexText(*value, digits)))));
}

// The next match after the cursor (at it, when the cursor marks no match yet), round past 0xFFFF.
void DebuggerWindow::SearchMemory() {
  const std::optional<std::vector<uint8_t>> bytes = debug::ParseSearchBytes(memory->SearchText().toStdString());
  if (!bytes) {
    Say(tr("Not hex bytes: %1").arg(memory->SearchText()));
    return;
  }
  const QString named = QString::fromStdString(debug::SearchBytesText(*bytes));
  MemoryGrid* grid = memory->Grid();
  const int32_t from = (grid->Cursor() + (grid->Marked() > 0 ? 1 : 0)) & 0xFFFF;
  const std::optional<int32_t> found = debug::FindBytes(host.State(), *bytes, from);
  if (!found) {
    Say(tr("Not found: %1").arg(named));
    return;
  }
  grid->SetCursor(*found, static_cast<int>(bytes->size()));
  Say(tr("Found %1 at %2%3")
                      .arg(named, Place(*found), *found < from ? tr(", from the start again") : QString()));
}

// A cartridge's session takes the memory view to the address it keeps.
void DebuggerWindow::SessionLoaded(const QString& memoryAddress) {
  if (memoryAddress.isEmpty()) return;
  // The file reads numbers as decimal; the box shows them so that it reads the same address.
  const std::string shown = debug::BoxTextFromSession(memoryAddress.toStdString(), host.Debugger().Symbols);
  memory->SetTyped(shown.empty() ? memoryAddress : QString::fromStdString(shown));
  ShowViews(false);
}

}  // namespace tandra
