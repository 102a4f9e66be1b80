#include "shell/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "shell/about_box.h"
#include "shell/artwork.h"
#include "shell/cartridge_list.h"
#include "shell/debugger_window.h"
#include "shell/dialogs.h"
#include "shell/emulator_host.h"
#include "shell/fonts.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell/screen_view.h"
#include "shell/text_fitting.h"

namespace tandra {

namespace {

template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QLatin1String(name));
  control->setGeometry(left, top, width, height);
  return control;
}

// The speed figure's own place, and how far a long figure may widen it to the left: over the bare
// body below the SELECT and START buttons, short of the window's left edge.
const QRect SpeedPlace(91, 358, 51, 24);
constexpr int SpeedLeftmost = 8;
// Below this the digits stop being readable on the skin; a longer figure widens the label.
constexpr double SmallestSpeedPoints = 7;

// Pointer positions are kept as whole pixels, halves rounded to even.
int16_t WholePixel(double position) { return static_cast<int16_t>(std::nearbyint(position)); }

}  // namespace

MainWindow::MainWindow(Dialogs* dialogs) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  if (!dialogs) {
    ownDialogs = std::make_unique<QtDialogs>(this);
    dialogs = ownDialogs.get();
  }
  boxes = dialogs;

  setWindowTitle(QStringLiteral("Tandra"));
  setFixedSize(ClientWidth, ClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click on the skin leaves the keyboard focus where it was, on the list when it is shown.
  setFocusPolicy(Qt::NoFocus);
  // The right button opens the menu from the press itself; Qt's own context menu stays away.
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAcceptDrops(true);
  setMask(QRegion(QRect(ShapeLeft, ShapeTop, ClientWidth, ClientHeight)).intersected(rect()));

  PlaceControls();
  BuildMenu();
  emulator = std::make_unique<EmulatorHost>(frameTimer, *boxes);
  frameTimer.SetInterval(33);
  frameTimer.SetFrameRunner([this] { return emulator->RunFrame(); });
  ConnectControls();

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

MainWindow::~MainWindow() {
  frameTimer.SetEnabled(false);
  delete aboutBox;
}

// Every control at its pixel place over the skin, created from back to front.
void MainWindow::PlaceControls() {
  screenView = Place(new ScreenView(this), "screenView", 32, 23, 164, 148);
  cartridgeList = Place(new CartridgeList(screenView), "cartridgeList", 1, 22, 159, 121);
  cartridgeList->setFont(ProgramFont(QStringLiteral("MS Sans Serif"), 8.25, true));
  cartridgeList->hide();
  listCaption = Place(new QLabel(QStringLiteral("Select Cartridge:"), screenView), "listCaption", 2, 3, 158, 16);
  listCaption->setFont(ProgramFont(QStringLiteral("MS Sans Serif"), 8.25, true));
  listCaption->hide();

  speedLabel = Place(new QLabel(QStringLiteral("0.00"), this), "speedLabel", SpeedPlace.x(), SpeedPlace.y(),
                   SpeedPlace.width(), SpeedPlace.height());
  speedFont = ProgramFont(QStringLiteral("Courier New"), 9.75, true);
  speedLabel->setFont(speedFont);
  speedLabel->setAlignment(Qt::AlignCenter);
  speedLabel->setAttribute(Qt::WA_NoMousePropagation);
  speedLabel->hide();

  padUpPressed = Place(new OverlayImage(QStringLiteral("ju"), this), "padUpPressed", 37, 224, 25, 22);
  padDownPressed = Place(new OverlayImage(QStringLiteral("jd"), this), "padDownPressed", 37, 261, 25, 22);
  padRightPressed = Place(new OverlayImage(QStringLiteral("jr"), this), "padRightPressed", 58, 243, 21, 21);
  padLeftPressed = Place(new OverlayImage(QStringLiteral("jl"), this), "padLeftPressed", 19, 243, 21, 21);
  buttonB = Place(new HotArea(this), "buttonB", 181, 231, 35, 35);
  buttonA = Place(new HotArea(this), "buttonA", 138, 243, 38, 36);
  startButton = Place(new HotArea(this), "startButton", 116, 310, 34, 19);
  selectButton = Place(new HotArea(this), "selectButton", 83, 309, 34, 19);
  buttonAPressed = Place(new OverlayImage(QStringLiteral("btn_a"), this), "buttonAPressed", 138, 243, 38, 34);
  buttonBPressed = Place(new OverlayImage(QStringLiteral("btn_b"), this), "buttonBPressed", 178, 229, 38, 34);
  powerLed = Place(new OverlayImage(QStringLiteral("led"), this), "powerLed", 15, 67, 11, 10);
  namePlate = Place(new HotArea(this), "namePlate", 77, 171, 79, 20);
  powerSwitch = Place(new HotArea(this), "powerSwitch", 11, 63, 23, 23);
}

void MainWindow::BuildMenu() {
  gameMenu = new QMenu(QStringLiteral("Game"), this);
  gameMenu->setObjectName(QStringLiteral("gameMenu"));
  selectGameAction = gameMenu->addAction(QStringLiteral("&Select Game"));
  resetAction = gameMenu->addAction(QStringLiteral("&Reset"));
  exitAction = gameMenu->addAction(QStringLiteral("E&xit"));
  gameMenu->addSeparator();
  aboutAction = gameMenu->addAction(QStringLiteral("&About"));
  selectGameAction->setObjectName(QStringLiteral("selectGameAction"));
  resetAction->setObjectName(QStringLiteral("resetAction"));
  exitAction->setObjectName(QStringLiteral("exitAction"));
  aboutAction->setObjectName(QStringLiteral("aboutAction"));
}

void MainWindow::ConnectControls() {
  connect(&frameTimer, &FramePacer::SpeedCaptionChanged, this, &MainWindow::ShowSpeedFigure);
  connect(emulator.get(), &EmulatorHost::FrameReady, screenView,
          [this](const FrameBuffer& frame) { screenView->ShowFrame(frame.Pixels.data(), ScreenWidth, ScreenHeight); });
  connect(selectGameAction, &QAction::triggered, this, &MainWindow::ShowCartridgeList);
  connect(resetAction, &QAction::triggered, this, [this] { emulator->ResetCpu(); });
  connect(exitAction, &QAction::triggered, this, &MainWindow::ExitChosen);
  connect(aboutAction, &QAction::triggered, this, &MainWindow::AboutChosen);
  connect(namePlate, &HotArea::Click, this, &MainWindow::ToggleCartridgeList);
  connect(powerSwitch, &HotArea::Click, this, &MainWindow::PowerSwitchClicked);
  connect(powerSwitch, &HotArea::DblClick, this, &MainWindow::PowerSwitchDoubleClicked);
  connect(cartridgeList, &CartridgeList::DoubleClicked, this, &MainWindow::StartSelectedCartridge);
  connect(cartridgeList, &CartridgeList::EnterPressed, this, &MainWindow::StartSelectedCartridge);
  ConnectHotArea(buttonA, JoypadInput::A);
  ConnectHotArea(buttonB, JoypadInput::B);
  ConnectHotArea(startButton, JoypadInput::Start);
  ConnectHotArea(selectButton, JoypadInput::Select);

  // Keys typed while the list has the focus come here first; the list then gets them too.
  cartridgeList->installEventFilter(this);
  // A popup menu takes the keyboard without taking the activation from the window; a joypad key
  // let go meanwhile must still come up.
  QCoreApplication::instance()->installEventFilter(this);
}

// --- Window surface and closing --------------------------------------------------------------

// The skin is drawn at the display's pixel ratio when first needed, and again when the window
// moves to a display with another ratio, so that it is as sharp as the display allows.
void MainWindow::paintEvent(QPaintEvent*) {
  if (skin.isNull() || skin.devicePixelRatio() != devicePixelRatioF()) {
    skin = RenderArt(QStringLiteral("skin"), QSize(ClientWidth, ClientHeight), devicePixelRatioF());
  }
  QPainter(this).drawPixmap(0, 0, skin);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  frameTimer.SetEnabled(false);
  emulator->DeleteFrame();
  if (aboutBox) aboutBox->close();
  if (debuggerWindow) debuggerWindow->hide();
  event->accept();
  // Closing the main window ends the program, whatever other box is open.
  QCoreApplication::quit();
}

// --- dragging and the menu -------------------------------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragX = WholePixel(event->position().x());
    dragY = WholePixel(event->position().y());
    // Where the window system can move a frameless window itself, let it.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging = true;
  } else if (event->button() == Qt::RightButton) {
    gameMenu->popup(event->globalPosition().toPoint());
  }
}

// The window is put where the grip point lies under the pointer, so it follows exactly.
void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::LeftButton || !dragging) return;
  move(event->globalPosition().toPoint() - QPoint(dragX, dragY));
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging) dragging = false;
}

// --- Power switch and menu entries -----------------------------------------------------------

// The LED shows the power; the host keeps the debugger's commands off while it is off.
void MainWindow::SetPower(bool on) {
  powerLed->setVisible(on);
  emulator->SetPowerOn(on);
}

void MainWindow::PowerSwitchClicked() {
  if (powerLed->isHidden()) {
    close();
    return;
  }
  frameTimer.SetEnabled(false);
  screenView->Clear();
  HideCartridgeList();
  SetPower(false);
  QCoreApplication::processEvents();
}

void MainWindow::PowerSwitchDoubleClicked() {
  screenView->Clear();
  SetPower(false);
  QCoreApplication::processEvents();
  close();
}

void MainWindow::ExitChosen() {
  SetPower(false);
  QCoreApplication::processEvents();
  close();
}

void MainWindow::AboutChosen() {
  if (!aboutBox) aboutBox = new AboutBox(this);
  aboutBox->show();
  aboutBox->raise();
  aboutBox->activateWindow();
}

// --- Cartridge list --------------------------------------------------------------------------

void MainWindow::ShowCartridgeList() {
  SetPower(true);
  frameTimer.SetEnabled(false);
  screenView->Clear();
  cartridgeList->Fill(QDir::current());
  listCaption->show();
  cartridgeList->show();
  cartridgeList->setFocus();
}

void MainWindow::HideCartridgeList() {
  // The window's focus may rest on the list while another window is active (a box just closed):
  // it must not come back to a hidden list when this window is active again.
  const bool listHadFocus = cartridgeList->hasFocus() || focusWidget() == cartridgeList;
  listCaption->hide();
  cartridgeList->hide();
  if (listHadFocus) {
    cartridgeList->clearFocus();
    setFocus();
  }
}

void MainWindow::ToggleCartridgeList() {
  if (cartridgeList->isHidden()) {
    ShowCartridgeList();
    return;
  }
  HideCartridgeList();
  if (emulator->TitleFirstByteNonZero()) {
    frameTimer.SetEnabled(true);
  } else {
    SetPower(false);
  }
}

void MainWindow::StartSelectedCartridge() {
  if (cartridgeList->isHidden()) return;
  const QString fileName = cartridgeList->SelectedFileName();
  if (fileName.isEmpty()) return;
  StartCartridge(fileName);
}

// fileName is in the current folder, as the list names it.
void MainWindow::StartCartridge(const QString& fileName) {
  if (const Result<void> loaded = emulator->LoadCartridge(fileName); !loaded) {
    ShowRefusal(QString::fromStdString(loaded.Failure().Message));
    return;
  }
  SetPower(true);
  HideCartridgeList();
  screenView->Clear();
  emulator->CreateFrameBuffer();
  // The ROM bank was set to 1 by the load, after the reset.
  frameTimer.SetEnabled(true);
}

// --- Opening a path from the command line or a drop ------------------------------------------

void MainWindow::Open(const QString& path) {
  const QFileInfo target(path);
  if (target.isDir()) {
    EnterFolder(target.absoluteFilePath());
  } else if (target.exists() && CartridgeList::IsCartridgeName(target.fileName())) {
    OpenCartridge(target);
  } else {
    const QString reason = target.exists() ? QStringLiteral("it is neither a folder nor a cartridge file (*.gb)")
                                           : QStringLiteral("there is no such file or folder");
    ShowRefusal(QStringLiteral("Cannot open \"%1\": %2.").arg(path, reason));
  }
}

void MainWindow::OpenCartridge(const QFileInfo& file) {
  if (EnterFolder(file.absolutePath())) StartCartridge(file.fileName());
}

// The program then works in folder as if it had been started there; a list on show lists it.
bool MainWindow::EnterFolder(const QString& folder) {
  if (!QDir::setCurrent(folder)) {
    ShowRefusal(QStringLiteral("Cannot enter the folder \"%1\".").arg(folder));
    return false;
  }
  if (!cartridgeList->isHidden()) cartridgeList->Fill(QDir::current());
  return true;
}

// A running game waits while the box is open, so that it cannot stop at the breakpoint and open
// a second box over this one.
void MainWindow::ShowRefusal(const QString& text) {
  const bool running = frameTimer.Enabled();
  frameTimer.SetEnabled(false);
  boxes->ShowMessage(QStringLiteral("Tandra"), text);
  frameTimer.SetEnabled(running);
}

// Any drag of files is taken, so that a drop of the wrong ones can be answered with a message.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  QString cartridge;
  if (urls.size() == 1 && urls.front().isLocalFile()) {
    const QFileInfo file(urls.front().toLocalFile());
    if (!file.isDir() && CartridgeList::IsCartridgeName(file.fileName())) cartridge = file.filePath();
  }
  if (cartridge.isEmpty()) {
    event->ignore();
  } else {
    event->acceptProposedAction();
  }
  // The program the files came from waits until the drop is over; the start, or a box, comes
  // after.
  QMetaObject::invokeMethod(
      this,
      [this, cartridge] {
        if (cartridge.isEmpty()) {
          ShowRefusal(QStringLiteral("Only a single cartridge file (*.gb) can be dropped here."));
        } else {
          OpenCartridge(QFileInfo(cartridge));
        }
      },
      Qt::QueuedConnection);
}

// --- Joypad ----------------------------------------------------------------------------------

OverlayImage* MainWindow::OverlayFor(JoypadInput input) const {
  switch (input) {
    case JoypadInput::Right: return padRightPressed;
    case JoypadInput::Left: return padLeftPressed;
    case JoypadInput::Up: return padUpPressed;
    case JoypadInput::Down: return padDownPressed;
    case JoypadInput::A: return buttonAPressed;
    case JoypadInput::B: return buttonBPressed;
    case JoypadInput::Select:
    case JoypadInput::Start: return nullptr;
  }
  return nullptr;
}

void MainWindow::PressInput(JoypadInput input) {
  emulator->Press(input);
  if (OverlayImage* overlay = OverlayFor(input)) overlay->show();
}

void MainWindow::ReleaseInput(JoypadInput input) {
  emulator->Release(input);
  if (OverlayImage* overlay = OverlayFor(input)) overlay->hide();
}

void MainWindow::ConnectHotArea(HotArea* area, JoypadInput input) {
  connect(area, &HotArea::MouseDown, this, [this, input](Qt::MouseButton button) {
    heldByMouse[static_cast<size_t>(input)] |= button;
    PressInput(input);
  });
  connect(area, &HotArea::MouseUp, this, [this, input] {
    heldByMouse[static_cast<size_t>(input)] = Qt::NoButton;
    ReleaseInput(input);
  });
}

// Every input comes up, whether a key or a mouse button holds it. The window calls this when it
// can no longer see those keys and buttons let go: while a modal box blocks it, Qt hands it no
// key or mouse event at all, and once another window is active, the keys go there.
void MainWindow::ReleaseAllInputs() {
  for (size_t i = 0; i < heldByMouse.size(); ++i) {
    heldByMouse[i] = Qt::NoButton;
    ReleaseInput(static_cast<JoypadInput>(i));
  }
}

void MainWindow::JoypadKeyDown(int qtKey) {
  if (std::optional<JoypadInput> input = JoypadInputForKey(qtKey)) PressInput(*input);
}

void MainWindow::JoypadKeyUp(int qtKey) {
  if (std::optional<JoypadInput> input = JoypadInputForKey(qtKey)) ReleaseInput(*input);
}

// --- Speed figure ----------------------------------------------------------------------------

// A figure too long for the label at its font is set smaller, down to a readable size; one still
// too long widens the label to the left, its right edge and its height kept.
void MainWindow::ShowSpeedFigure(const QString& caption) {
  const QFont font = FontFitting(speedFont, caption, SpeedPlace.size(), Qt::AlignCenter, SmallestSpeedPoints);
  QRect place = SpeedPlace;
  const int needed = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(caption)));
  if (needed > place.width()) place.setLeft(std::max(SpeedLeftmost, place.right() + 1 - needed));
  speedLabel->setFont(font);
  speedLabel->setGeometry(place);
  speedLabel->setText(caption);
}

// --- Character keys --------------------------------------------------------------------------

void MainWindow::CharacterKey(QChar character) {
  switch (character.unicode()) {
    case 's':
    case 'S': emulator->SingleStep(); break;
    case 'r':
    case 'R': frameTimer.SetEnabled(true); break;
    case 'l':
    case 'L': ToggleCartridgeList(); break;
    case 'B': BreakpointEntry(); break;
    case 'D': ToggleDebugger(); break;
    case 'F': speedLabel->show(); break;
    default: break;
  }
}

void MainWindow::BreakpointEntry() {
  const std::optional<QString> text =
      boxes->AskText(QStringLiteral("Enter Break Address"), QStringLiteral("Set Break"),
                     QString::number(emulator->BreakAddress()));
  if (text) emulator->SetBreakAddress(*text);
}

// The window is made at the first Shift+D and afterwards only hidden and shown again, so that it
// keeps its place and its pages for the session.
void MainWindow::ToggleDebugger() {
  if (!debuggerWindow) debuggerWindow = new DebuggerWindow(*emulator, frameTimer, this);
  if (debuggerWindow->isVisible()) {
    debuggerWindow->hide();
  } else {
    debuggerWindow->Open();
  }
}

DebuggerWindow* MainWindow::Debugger() const { return debuggerWindow.data(); }

// --- Key routing -----------------------------------------------------------------------------

// A held key repeats its press but, unlike Qt's, the joypad sees no release between repeats.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  JoypadKeyDown(event->key());
  if (!event->text().isEmpty()) CharacterKey(event->text().front());
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) JoypadKeyUp(event->key());
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowBlocked) ReleaseAllInputs();
  return QWidget::event(event);
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) ReleaseAllInputs();
  QWidget::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == cartridgeList) {
    if (type == QEvent::KeyPress) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
    } else if (type == QEvent::KeyRelease) {
      keyReleaseEvent(static_cast<QKeyEvent*>(event));
    }
    // A hidden list takes no keys: during play they are the joypad's alone.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && cartridgeList->isHidden()) return true;
    return QWidget::eventFilter(watched, event);
  }
  if (type == QEvent::KeyRelease) {
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() != this) {
      keyReleaseEvent(static_cast<QKeyEvent*>(event));
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tandra
