#include "shell/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "files/path_problem.h"

#include "shell/about_box.h"
#include "shell/artwork.h"
#include "shell/cartridge_list.h"
#include "shell/controls_dialog.h"
#include "shell/debugger_window.h"
#include "shell/dialogs.h"
#include "shell/emulator_host.h"
#include "shell/fonts.h"
#include "shell/gamepads.h"
#include "shell/hot_area.h"
#include "shell/overlay_image.h"
#include "shell/screen_view.h"
#include "shell/settings.h"
#include "shell/screenshot.h"
#include "shell/slot_menus.h"
#include "shell/speed_caption.h"
#include "shell/text_fitting.h"
#include "shell/window_placement.h"

namespace tandra {

namespace {

// The speed figure's own place, and how far a long figure may widen it to the left: over the bare
// body below the SELECT and START buttons, short of the window's left edge.
const QRect SpeedPlace(91, 358, 51, 24);
constexpr int SpeedLeftmost = 8;
// Below this the digits stop being readable on the skin; a longer figure widens the label.
constexpr double SmallestSpeedPoints = 7;

// Pointer positions are kept as whole pixels, halves rounded to even.
int16_t WholePixel(double position) { return static_cast<int16_t>(std::nearbyint(position)); }

// The part of the skin the window shape leaves visible.
const QRect VisibleSkin(MainWindow::ShapeLeft, MainWindow::ShapeTop, MainWindow::ClientWidth - MainWindow::ShapeLeft,
                        MainWindow::ClientHeight - MainWindow::ShapeTop);

QFont ScaledFont(QFont font, qreal scale) {
  font.setPointSizeF(font.pointSizeF() * scale);
  return font;
}

// The width a text centred in a box needs for none of its ink to be cut off: glyphs may reach past
// their advance on either side, bold ones most.
int CentredWidth(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  const qreal advance = metrics.horizontalAdvance(text);
  const QRectF ink = metrics.tightBoundingRect(text);
  return static_cast<int>(std::ceil(std::max({advance, advance - 2 * ink.left(), 2 * ink.right() - advance})));
}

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

  noteTimer.setSingleShot(true);
  noteTimer.setInterval(NoteMilliseconds);
  connect(&noteTimer, &QTimer::timeout, this, &MainWindow::EndNote);

  PlaceControls();
  BuildMenu();
  emulator = std::make_unique<EmulatorHost>(
      frameTimer, *boxes, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sessions"));
  frameTimer.SetInterval(33);
  frameTimer.SetFrameRunner([this] {
    ReadGamepads();
    return emulator->RunFrame();
  });
  ConnectControls();
  systemMove = [this] { return windowHandle() && windowHandle()->startSystemMove(); };

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

MainWindow::~MainWindow() {
  frameTimer.SetEnabled(false);
  delete aboutBox;
}

template <typename Control>
Control* MainWindow::Place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QLatin1String(name));
  placements.push_back({control, QRect(left, top, width, height)});
  control->setGeometry(OnWindow(placements.back().OnSkin, control->parentWidget() == this));
  return control;
}

// Every control at its pixel place over the skin, created from back to front.
void MainWindow::PlaceControls() {
  screenView = Place(new ScreenView(this), "screenView", 32, 23, 164, 148);
  cartridgeList = Place(new CartridgeList(screenView), "cartridgeList", 1, 22, 159, 121);
  listFont = ProgramFont(QStringLiteral("MS Sans Serif"), 8.25, true);
  cartridgeList->setFont(listFont);
  cartridgeList->hide();
  listCaption = Place(new QLabel(tr("Select Cartridge:"), screenView), "listCaption", 2, 3, 158, 16);
  listCaption->setFont(listFont);
  listCaption->hide();
  // Only a first start shows it (UseSettings), until the list shows or a cartridge starts.
  firstStartHint = Place(new QLabel(tr("Click the name plate to choose a game"), screenView), "firstStartHint", 4, 50,
                         156, 48);
  firstStartHint->setFont(listFont);
  firstStartHint->setAlignment(Qt::AlignCenter);
  firstStartHint->setWordWrap(true);
  firstStartHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  firstStartHint->hide();

  speedLabel = Place(new QLabel(FirstSpeedCaption(), this), "speedLabel", SpeedPlace.x(), SpeedPlace.y(),
                   SpeedPlace.width(), SpeedPlace.height());
  speedFont = ProgramFont(QStringLiteral("Courier New"), 9.75, true);
  speedCaption = speedLabel->text();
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

  // What a screen reader names each part of the skin by, and what the pointer's tooltip says.
  const struct {
    HotArea* Area;
    QString Name;
  } named[] = {
      {buttonA, tr("A button")},          {buttonB, tr("B button")},
      {startButton, tr("Start button")},  {selectButton, tr("Select button")},
      {namePlate, tr("Name plate")},      {powerSwitch, tr("Power switch")},
  };
  for (const auto& area : named) area.Area->setAccessibleName(area.Name);
  namePlate->setToolTip(tr("Choose a game (L); click again to go back to it"));
  powerSwitch->setToolTip(tr("Power: a click switches off; with the power off, a click quits. A double-click quits."));
}

void MainWindow::BuildMenu() {
  gameMenu = new QMenu(tr("Game"), this);
  gameMenu->setObjectName(QStringLiteral("gameMenu"));
  selectGameAction = gameMenu->addAction(tr("&Select Game"));
  resetAction = gameMenu->addAction(tr("&Reset"));
  exitAction = gameMenu->addAction(tr("E&xit"));
  gameMenu->addSeparator();
  openAction = gameMenu->addAction(tr("&Open..."));
  openAction->setObjectName(QStringLiteral("openAction"));
  // Open... and Exit have keys of their own, which the window takes while the menu is closed.
  openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  addAction(openAction);
  addAction(exitAction);
  recentMenu = gameMenu->addMenu(tr("Rec&ent"));
  recentMenu->setObjectName(QStringLiteral("recentMenu"));
  recentMenu->setToolTipsVisible(true);
  // Filled each time it opens, so that it shows which files are there now.
  connect(recentMenu, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  gameMenu->addSeparator();
  controlsAction = gameMenu->addAction(tr("&Controls..."));
  resetSettingsAction = gameMenu->addAction(tr("Reset Se&ttings"));
  aboutAction = gameMenu->addAction(tr("&About"));
  controlsAction->setObjectName(QStringLiteral("controlsAction"));
  resetSettingsAction->setObjectName(QStringLiteral("resetSettingsAction"));
  selectGameAction->setObjectName(QStringLiteral("selectGameAction"));
  resetAction->setObjectName(QStringLiteral("resetAction"));
  exitAction->setObjectName(QStringLiteral("exitAction"));
  aboutAction->setObjectName(QStringLiteral("aboutAction"));

  gameMenu->addSeparator();
  zoomMenu = gameMenu->addMenu(tr("&Zoom"));
  zoomMenu->setObjectName(QStringLiteral("zoomMenu"));
  zoomActions = new QActionGroup(this);
  for (int size = SmallestZoom; size <= LargestZoom; ++size) {
    QAction* action = zoomMenu->addAction(QStringLiteral("&%1x").arg(size));
    action->setObjectName(QStringLiteral("zoom%1Action").arg(size));
    action->setCheckable(true);
    action->setChecked(size == zoom);
    action->setData(size);
    zoomActions->addAction(action);
  }
  zoomMenu->addSeparator();
  largerAction = zoomMenu->addAction(tr("&Larger\tCtrl++"));
  smallerAction = zoomMenu->addAction(tr("&Smaller\tCtrl+-"));
  largerAction->setObjectName(QStringLiteral("zoomLargerAction"));
  smallerAction->setObjectName(QStringLiteral("zoomSmallerAction"));
  connect(largerAction, &QAction::triggered, this, [this] { SetZoom(zoom + 1); });
  connect(smallerAction, &QAction::triggered, this, [this] { SetZoom(zoom - 1); });
  // The window may have moved to another screen since the menu was last open.
  connect(zoomMenu, &QMenu::aboutToShow, this, &MainWindow::UpdateZoomEntries);
  fullScreenAction = gameMenu->addAction(tr("&Full Screen\tF11"));
  fullScreenAction->setObjectName(QStringLiteral("fullScreenAction"));
  fullScreenAction->setCheckable(true);
  fastForwardMenu = gameMenu->addMenu(tr("Fast For&ward Speed"));
  fastForwardMenu->setObjectName(QStringLiteral("fastForwardMenu"));
  fastForwardActions = new QActionGroup(this);
  for (int speed : FramePacer::FastForwardSpeeds) {
    QAction* action =
        fastForwardMenu->addAction(speed == FramePacer::Unlimited ? tr("&Unlimited") : QStringLiteral("&%1x").arg(speed));
    action->setObjectName(QStringLiteral("fastForward%1Action").arg(speed));
    action->setCheckable(true);
    action->setChecked(speed == frameTimer.FastForwardSpeed());
    action->setData(speed);
    fastForwardActions->addAction(action);
  }
  connect(fastForwardActions, &QActionGroup::triggered, this,
          [this](QAction* action) { SetFastForwardSpeed(action->data().toInt()); });
  connect(zoomActions, &QActionGroup::triggered, this, [this](QAction* action) { SetZoom(action->data().toInt()); });
  connect(fullScreenAction, &QAction::triggered, this, &MainWindow::SetFullScreen);

  gameMenu->addSeparator();
  saveStateMenu = MakeSlotMenu(tr("Sa&ve State"), "saveStateMenu", gameMenu);
  loadStateMenu = MakeSlotMenu(tr("&Load State"), "loadStateMenu", gameMenu);
  gameMenu->addMenu(saveStateMenu);
  gameMenu->addMenu(loadStateMenu);
  // The slots are read each time the menu opens, so that it shows them as they are on the disk.
  connect(gameMenu, &QMenu::aboutToShow, this, &MainWindow::FillSlotMenus);
  connect(saveStateMenu, &QMenu::triggered, this, [this](QAction* entry) { SaveSlot(entry->data().toInt()); });
  connect(loadStateMenu, &QMenu::triggered, this, [this](QAction* entry) { LoadSlot(entry->data().toInt()); });
  AddReplayEntries();
}

// --- Zoom and full screen --------------------------------------------------------------------

int MainWindow::LargestZoomFitting(QSize available) {
  for (int size = LargestZoom; size > SmallestZoom; --size) {
    if (ClientWidth * size <= available.width() && ClientHeight * size <= available.height()) return size;
  }
  return SmallestZoom;
}

QRect MainWindow::ScreenArea() const {
  const QScreen* shown = QGuiApplication::screenAt(pos() + QPoint(ShapeLeft, ShapeTop) * zoom);
  if (!shown) shown = screen();
  return shown ? shown->availableGeometry() : QRect();
}

void MainWindow::SetZoom(int size) {
  const int before = zoom;
  ApplyZoom(size);
  if (zoom == before) return;
  if (settings) settings->SetZoom(zoom);
  emit ZoomChanged(zoom);
}

void MainWindow::ApplyZoom(int size) {
  const QRect area = ScreenArea();
  const int largest = area.isEmpty() ? LargestZoom : LargestZoomFitting(area.size());
  size = std::clamp(size, SmallestZoom, largest);
  if (size == zoom) return;
  zoom = size;
  for (QAction* action : zoomActions->actions()) action->setChecked(action->data().toInt() == zoom);
  if (!FullScreen()) ApplyWindowSize();
}

// The sizes that would not fit the window's screen are shown, but cannot be chosen.
void MainWindow::UpdateZoomEntries() {
  const QRect area = ScreenArea();
  const int largest = area.isEmpty() ? LargestZoom : LargestZoomFitting(area.size());
  for (QAction* action : zoomActions->actions()) action->setEnabled(action->data().toInt() <= largest);
  largerAction->setEnabled(zoom < largest);
  smallerAction->setEnabled(zoom > SmallestZoom);
}

bool MainWindow::FullScreen() const { return windowState() & Qt::WindowFullScreen; }

void MainWindow::SetFullScreen(bool on) {
  fullScreenAction->setChecked(on);
  if (on == FullScreen()) return;
  if (on) {
    placeBeforeFullScreen = pos();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    clearMask();
    showFullScreen();
  } else {
    showNormal();
    // Whether the window system puts a frameless window back is its own choice; it goes back here.
    move(placeBeforeFullScreen);
    ApplyWindowSize();
  }
}

// The window keeps its top left corner and the skin grows to the right and down, as far as the
// screen allows: a window that would reach past its right or bottom edge is moved back onto it.
void MainWindow::ApplyWindowSize() {
  const QRect area = ScreenArea();
  setFixedSize(ClientWidth * zoom, ClientHeight * zoom);
  if (!area.isEmpty()) {
    const QPoint corner = WhollyInside(geometry(), area);
    if (corner != pos()) move(corner);
  }
  ApplyLayout();
}

// Windowed, the skin is drawn at the zoom from the window's corner and the window shape crops it;
// full screen, its visible part is as large as fits the window in whole screen pixels to a skin
// pixel, so that every pixel of the game is as wide as the next, centred on whole pixels. A screen
// too small for 1x takes the skin as large as fits.
void MainWindow::ApplyLayout() {
  if (FullScreen()) {
    const qreal fit = std::min(width() / qreal(VisibleSkin.width()), height() / qreal(VisibleSkin.height()));
    layoutScale = fit >= 1 ? std::floor(fit) : fit;
    const qreal left = std::floor((width() - VisibleSkin.width() * layoutScale) / 2);
    const qreal top = std::floor((height() - VisibleSkin.height() * layoutScale) / 2);
    layoutOrigin = QPointF(left - VisibleSkin.x() * layoutScale, top - VisibleSkin.y() * layoutScale);
  } else {
    layoutScale = zoom;
    layoutOrigin = QPointF();
    setMask(QRegion(OnWindow(QRect(ShapeLeft, ShapeTop, ClientWidth, ClientHeight))).intersected(rect()));
  }
  for (const Placement& placement : placements) {
    placement.Control->setGeometry(OnWindow(placement.OnSkin, placement.Control->parentWidget() == this));
  }
  cartridgeList->setFont(ScaledFont(listFont, layoutScale));
  listCaption->setFont(ScaledFont(listFont, layoutScale));
  firstStartHint->setFont(ScaledFont(listFont, layoutScale));
  PlaceSpeedLabel();
  update();
}

// Each edge is rounded on its own, so that neighbouring parts still meet.
QRect MainWindow::OnWindow(const QRect& skinPart, bool fromSkinOrigin) const {
  const QPointF origin = fromSkinOrigin ? layoutOrigin : QPointF();
  const auto edge = [this](int position, qreal offset) {
    return static_cast<int>(std::lround(position * layoutScale + offset));
  };
  const int left = edge(skinPart.left(), origin.x());
  const int top = edge(skinPart.top(), origin.y());
  return QRect(left, top, edge(skinPart.left() + skinPart.width(), origin.x()) - left,
               edge(skinPart.top() + skinPart.height(), origin.y()) - top);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyLayout();
}

void MainWindow::ConnectControls() {
  connect(&frameTimer, &FramePacer::SpeedCaptionChanged, this, &MainWindow::ShowSpeedFigure);
  connect(&frameTimer, &FramePacer::FastForwardChanged, this, &MainWindow::ShowFastForward);
  connect(emulator.get(), &EmulatorHost::FrameReady, screenView,
          [this](const FrameBuffer& frame) { screenView->ShowFrame(frame.Pixels.data(), ScreenWidth, ScreenHeight); });
  connect(emulator.get(), &EmulatorHost::RewindReachedOldest, this, [this] { ShowNote(tr("Oldest point")); });
  connect(selectGameAction, &QAction::triggered, this, &MainWindow::ShowCartridgeList);
  connect(resetAction, &QAction::triggered, this, [this] { emulator->ResetCpu(); });
  connect(exitAction, &QAction::triggered, this, &MainWindow::ExitChosen);
  connect(aboutAction, &QAction::triggered, this, &MainWindow::AboutChosen);
  connect(controlsAction, &QAction::triggered, this, &MainWindow::ControlsChosen);
  connect(resetSettingsAction, &QAction::triggered, this, &MainWindow::ResetSettingsChosen);
  connect(openAction, &QAction::triggered, this, &MainWindow::OpenChosen);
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

// The skin is drawn at the display's pixel ratio and the layout's size when first needed, and
// again when either changes, so that it is as sharp as the display allows at any zoom.
void MainWindow::paintEvent(QPaintEvent*) {
  const QRect place = OnWindow(QRect(0, 0, ClientWidth, ClientHeight));
  if (skin.isNull() || skin.devicePixelRatio() != devicePixelRatioF() || skinSize != place.size()) {
    skin = RenderArt(QStringLiteral("skin"), place.size(), devicePixelRatioF());
    skinSize = place.size();
  }
  QPainter painter(this);
  if (FullScreen()) {
    painter.fillRect(rect(), Qt::black);
    painter.setClipRect(OnWindow(VisibleSkin));
  }
  painter.drawPixmap(place.topLeft(), skin);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  emulator->Halt();
  // The cartridge closes with the program: its breakpoints and watches are kept beside it, or in
  // the data folder; when neither can be written, the user hears of it before the program ends.
  if (const Result<void> saved = emulator->SaveSession(); !saved) {
    boxes->ShowMessage(QStringLiteral("Tandra"), QString::fromStdString(saved.Failure().Message));
  }
  if (settings) {
    settings->SetWindowPosition(pos());
    settings->Sync();
  }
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
    // A full-screen window stays where it is.
    if (FullScreen()) return;
    dragX = WholePixel(event->position().x());
    dragY = WholePixel(event->position().y());
    dragPressedAt = event->globalPosition().toPoint();
    drag = DragState::Pressed;
  } else if (event->button() == Qt::RightButton) {
    gameMenu->popup(event->globalPosition().toPoint());
  }
}

// A move starts only once the pointer has gone the drag distance with the button held, never on
// the press: a window system given the move after a quick click's release holds the pointer until
// the next click. Where it can move a frameless window itself, it is let; otherwise the window is
// put where the grip point lies under the pointer, so it follows exactly.
void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::LeftButton) return;
  const QPoint pointer = event->globalPosition().toPoint();
  if (drag == DragState::Pressed) {
    if ((pointer - dragPressedAt).manhattanLength() < QApplication::startDragDistance()) return;
    // The window catches up with the pointer's way so far, so the grip point stays under it.
    move(pointer - QPoint(dragX, dragY));
    drag = systemMove && systemMove() ? DragState::None : DragState::Following;
    return;
  }
  if (drag == DragState::Following) move(pointer - QPoint(dragX, dragY));
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) drag = DragState::None;
}

// --- Power switch and menu entries -----------------------------------------------------------

// The LED shows the power; the host keeps the debugger's commands off while it is off.
void MainWindow::SetPower(bool on) {
  powerLed->setVisible(on);
  emulator->SetPowerOn(on);
}

// With the power off a click quits, which is how the program starts: a click meant to switch
// it on is asked about first.
void MainWindow::PowerSwitchClicked() {
  if (powerLed->isHidden()) {
    if (boxes->AskYesNo(QStringLiteral("Tandra"), tr("Quit Tandra?"))) close();
    return;
  }
  // The power off ends a command still running and says so; then the game stops.
  SetPower(false);
  emulator->Halt();
  screenView->Clear();
  HideCartridgeList();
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

// --- Settings and controls -------------------------------------------------------------------

void MainWindow::UseSettings(Settings* store) {
  settings = store;
  if (!settings) return;
  keys = settings->Keys();
  gamepadMapping.SetSwapAB(settings->GamepadSwapsAB());
  ApplyFastForwardSpeed(settings->FastForwardSpeed());
  firstStartHint->setVisible(settings->Empty() && cartridgeList->isHidden() && cartridgeFileName.isEmpty());
  recentCartridges.clear();
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  // The visible top of the handheld, by which the window is dragged, at the saved zoom.
  const int savedZoom = settings->Zoom();
  const QRect grip(QPoint(ShapeLeft, ShapeTop) * savedZoom, QSize(ClientWidth - ShapeLeft, 40) * savedZoom);
  const std::optional<QPoint> saved = settings->WindowPosition();
  const QPoint place = PositionOnScreens(saved, grip, screens, pos());
  move(place);
  ApplyZoom(savedZoom);
  // Without a saved place that a screen shows, the window opens centred at its zoom; at one, it is
  // moved wholly onto that screen, which may be smaller or scaled more than when it was saved.
  const QRect area = ScreenArea();
  if (area.isEmpty()) return;
  if (!saved || place != *saved) {
    move(area.center() - rect().center());
  } else if (const QPoint corner = WhollyInside(geometry(), area); corner != pos()) {
    move(corner);
  }
}

void MainWindow::UseGamepads(std::unique_ptr<GamepadSource> source) { gamepads = std::move(source); }

void MainWindow::SetControls(const KeyMap& chosen, bool gamepadSwapsAB) {
  if (!IsUsableKeyMap(chosen)) return;
  // A key let go after the change would no longer name the input it pressed.
  for (int i = 0; i < JoypadInputCount; ++i) {
    if (inputSources.HeldBy(InputSources::Source::Window) & Bit(static_cast<JoypadInput>(i)) && heldByMouse[i] == Qt::NoButton) {
      ReleaseInput(static_cast<JoypadInput>(i));
    }
  }
  keys = chosen;
  gamepadMapping.SetSwapAB(gamepadSwapsAB);
  if (settings) {
    settings->SetKeys(keys);
    settings->SetGamepadSwapsAB(gamepadSwapsAB);
  }
}

// The game waits while the dialog is open, as it does behind a message box.
void MainWindow::ControlsChosen() {
  frameTimer.Hold(true);
  auto* dialog = new ControlsDialog(keys, gamepadMapping.SwapsAB(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    if (result == QDialog::Accepted) SetControls(dialog->Keys(), dialog->GamepadSwapsAB());
    frameTimer.Hold(false);
  });
  dialog->open();
}

void MainWindow::SetFastForwardSpeed(int speed) {
  ApplyFastForwardSpeed(speed);
  if (settings) settings->SetFastForwardSpeed(frameTimer.FastForwardSpeed());
}

void MainWindow::ApplyFastForwardSpeed(int speed) {
  frameTimer.SetFastForwardSpeed(speed);
  for (QAction* action : fastForwardActions->actions()) {
    action->setChecked(action->data().toInt() == frameTimer.FastForwardSpeed());
  }
}

void MainWindow::ResetSettingsChosen() {
  SetControls(DefaultKeyMap(), false);
  ApplyFastForwardSpeed(FramePacer::DefaultFastForwardSpeed);
  recentCartridges.clear();
  if (settings) {
    settings->Clear();
    // The window keeps the zoom it is shown at, and so does the next start.
    settings->SetZoom(zoom);
    settings->Sync();
  }
  ShowRefusal(tr("The settings are back to their defaults."));
}

// --- Cartridge list --------------------------------------------------------------------------

void MainWindow::ShowCartridgeList() {
  SetPower(true);
  emulator->Halt();
  screenView->Clear();
  cartridgeList->Fill(".");
  if (settings) settings->SetLastFolder(QDir::currentPath());
  firstStartHint->hide();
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
    emulator->Run();
  } else {
    SetPower(false);
  }
}

void MainWindow::StartSelectedCartridge() {
  if (cartridgeList->isHidden()) return;
  const QByteArray fileName = cartridgeList->SelectedFileName();
  if (fileName.isEmpty()) return;
  StartCartridge(fileName);
}

// fileName is in the current folder, as the list names it.
void MainWindow::StartCartridge(const QByteArray& fileName) {
  if (const Result<void> loaded = emulator->LoadCartridge(fileName); !loaded) {
    ShowRefusal(QString::fromStdString(loaded.Failure().Message));
    return;
  }
  RememberStarted(fileName);
  SetPower(true);
  cartridgeFileName = fileName;
  firstStartHint->hide();
  HideCartridgeList();
  screenView->Clear();
  emulator->CreateFrameBuffer();
  // The ROM bank was set to 1 by the load, after the reset.
  emulator->Run();
}

// --- Recent cartridges and the file dialog ----------------------------------------------------

// fileName is in the current folder; the list keeps its absolute path.
void MainWindow::RememberStarted(const QByteArray& fileName) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) return;
  const std::string& native = folder.native();
  const QByteArray path = QByteArray(native.data(), static_cast<qsizetype>(native.size())) + '/' + fileName;
  if (settings) {
    settings->AddRecentCartridge(path);
  } else {
    recentCartridges = WithCartridgeStarted(recentCartridges, path);
  }
}

QList<QByteArray> MainWindow::RecentCartridges() const {
  return settings ? settings->RecentCartridges() : recentCartridges;
}

namespace {

// A menu entry's text shows "&" as it is.
QString MenuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

bool IsFile(const QByteArray& path) {
  struct stat file;
  return ::stat(path.constData(), &file) == 0 && S_ISREG(file.st_mode);
}

}  // namespace

// Each entry names the file and its folder and starts it as a choice in the list would; a file
// that is not there any more keeps its place but cannot be chosen, until Clear Recent.
void MainWindow::FillRecentMenu() {
  recentMenu->clear();
  const QList<QByteArray> recent = RecentCartridges();
  constexpr int FolderWidth = 320;  // pixels: a longer folder is cut in its middle
  for (qsizetype i = 0; i < recent.size(); ++i) {
    const QByteArray& path = recent[i];
    const qsizetype slash = path.lastIndexOf('/');
    const QString name = QFile::decodeName(path.mid(slash + 1));
    const QString folder = QFile::decodeName(slash == 0 ? QByteArrayLiteral("/") : path.left(slash));
    const QString shownFolder = recentMenu->fontMetrics().elidedText(folder, Qt::ElideMiddle, FolderWidth);
    QAction* entry = recentMenu->addAction(
        QStringLiteral("&%1 %2  (%3)").arg(i + 1).arg(MenuText(name), MenuText(shownFolder)));
    entry->setData(path);
    entry->setToolTip(QFile::decodeName(path));
    if (!IsFile(path)) {
      entry->setEnabled(false);
      entry->setToolTip(tr("Not found: %1").arg(QFile::decodeName(path)));
    }
    connect(entry, &QAction::triggered, this, [this, path] { Open(path); });
  }
  if (recent.isEmpty()) recentMenu->addAction(tr("No recent cartridges"))->setEnabled(false);
  recentMenu->addSeparator();
  QAction* clear = recentMenu->addAction(tr("&Clear Recent"));
  clear->setObjectName(QStringLiteral("clearRecentAction"));
  clear->setEnabled(!recent.isEmpty());
  connect(clear, &QAction::triggered, this, &MainWindow::ClearRecentChosen);
}

void MainWindow::ClearRecentChosen() {
  recentCartridges.clear();
  if (settings) settings->ClearRecentCartridges();
}

// The game waits while the dialog is open, as it does behind a message box; the chosen file is
// opened as one named on the command line.
void MainWindow::OpenChosen() {
  frameTimer.Hold(true);
  const std::optional<QByteArray> chosen = boxes->ChooseCartridge(QDir::currentPath());
  frameTimer.Hold(false);
  if (chosen) Open(*chosen);
}

// --- Opening a path from the command line or a drop ------------------------------------------

namespace {

// A path's last part and the folder that holds it; "." for a bare name.
QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// A path as the user sees it: bytes the locale cannot show become replacement characters.
QString Shown(const QByteArray& path) { return QFile::decodeName(path); }

}  // namespace

void MainWindow::Open(const QString& path) { Open(QFile::encodeName(path)); }

void MainWindow::Open(const QByteArray& path) {
  struct stat target;
  const bool found = ::stat(path.constData(), &target) == 0;
  const int error = errno;
  if (found && S_ISDIR(target.st_mode)) {
    EnterFolder(path);
  } else if (found && CartridgeList::IsCartridgeName(NameOf(path))) {
    OpenCartridge(path);
  } else {
    QString reason = tr("it is neither a folder nor a cartridge file (*.gb, *.sgb)");
    if (!found) {
      reason = error == ENOENT ? tr("there is no such file or folder")
                               : QString::fromStdString(files::PathProblem(error));
    }
    ShowRefusal(tr("Cannot open \"%1\": %2.").arg(Shown(path), reason));
  }
}

void MainWindow::OpenCartridge(const QByteArray& path) {
  if (EnterFolder(FolderOf(path))) StartCartridge(NameOf(path));
}

// The program then works in folder as if it had been started there; a list on show lists it.
bool MainWindow::EnterFolder(const QByteArray& folder) {
  if (::chdir(folder.constData()) != 0) {
    ShowRefusal(tr("Cannot enter the folder \"%1\".").arg(Shown(folder)));
    return false;
  }
  if (!cartridgeList->isHidden()) {
    cartridgeList->Fill(".");
    if (settings) settings->SetLastFolder(QDir::currentPath());
  }
  return true;
}

// A running game waits while the box is open, so that it cannot stop at the breakpoint and open
// a second box over this one.
void MainWindow::ShowRefusal(const QString& text) {
  frameTimer.Hold(true);
  boxes->ShowMessage(QStringLiteral("Tandra"), text);
  frameTimer.Hold(false);
}

namespace {

// The window only reads a dropped file, so it asks the source for a copy, or else a link: a move
// proposed by the source would let a file manager delete the user's cartridge.
Qt::DropAction ReadingAction(Qt::DropActions offered) {
  if (offered & Qt::CopyAction) return Qt::CopyAction;
  if (offered & Qt::LinkAction) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// Takes the event with the reading action; false when the source offers none.
bool TakeForReading(QDropEvent* event) {
  const Qt::DropAction action = ReadingAction(event->possibleActions());
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return false;
  }
  event->setDropAction(action);
  event->accept();
  return true;
}

}  // namespace

// Any drag of files is taken, so that a drop of the wrong ones can be answered with a message.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) TakeForReading(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) TakeForReading(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  QByteArray cartridge;
  if (urls.size() == 1 && urls.front().isLocalFile() && urls.front().host().isEmpty()) {
    // The path's bytes as the URL carries them, percent-encoded, so that a name that is not
    // valid in the locale's encoding arrives whole.
    const QByteArray path = QByteArray::fromPercentEncoding(urls.front().path(QUrl::FullyEncoded).toLatin1());
    struct stat file;
    const bool folder = ::stat(path.constData(), &file) == 0 && S_ISDIR(file.st_mode);
    if (!folder && CartridgeList::IsCartridgeName(NameOf(path))) cartridge = path;
  }
  if (cartridge.isEmpty() || !TakeForReading(event)) {
    event->setDropAction(ReadingAction(event->possibleActions()));
    event->ignore();
  }
  // The program the files came from waits until the drop is over; the start, or a box, comes
  // after.
  QMetaObject::invokeMethod(
      this,
      [this, cartridge] {
        if (cartridge.isEmpty()) {
          ShowRefusal(tr("Only a single cartridge file (*.gb, *.sgb) can be dropped here."));
        } else {
          OpenCartridge(cartridge);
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

// The keyboard's and the mouse's presses and releases; a release leaves an input the gamepad
// still holds pressed.
void MainWindow::PressInput(JoypadInput input) {
  ApplyInputChange(input, inputSources.Press(InputSources::Source::Window, input));
}

void MainWindow::ReleaseInput(JoypadInput input) {
  ApplyInputChange(input, inputSources.Release(InputSources::Source::Window, input));
}

void MainWindow::ApplyInputChange(JoypadInput input, InputSources::Change change) {
  if (change == InputSources::Change::Press) {
    emulator->Press(input);
    if (OverlayImage* overlay = OverlayFor(input)) overlay->show();
  } else if (change == InputSources::Change::Release) {
    emulator->Release(input);
    if (OverlayImage* overlay = OverlayFor(input)) overlay->hide();
  }
}

// Gamepad input is read only while the frame timer runs: a running game takes it even when
// another window has the keyboard, and a paused one leaves the events waiting, to be read in
// order when it runs again.
void MainWindow::ReadGamepads() {
  if (!gamepads) return;
  gamepads->Poll(gamepadMapping);
  const HeldInputs now = gamepadMapping.Held();
  const HeldInputs before = inputSources.HeldBy(InputSources::Source::Gamepad);
  for (int i = 0; i < JoypadInputCount; ++i) {
    const auto input = static_cast<JoypadInput>(i);
    if ((now & Bit(input)) == (before & Bit(input))) continue;
    ApplyInputChange(input, now & Bit(input) ? inputSources.Press(InputSources::Source::Gamepad, input)
                                             : inputSources.Release(InputSources::Source::Gamepad, input));
  }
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
  frameTimer.SetFastForward(false);
  emulator->SetRewinding(false);
  for (size_t i = 0; i < heldByMouse.size(); ++i) {
    heldByMouse[i] = Qt::NoButton;
    ReleaseInput(static_cast<JoypadInput>(i));
  }
}

void MainWindow::JoypadKeyDown(int qtKey) {
  if (std::optional<JoypadInput> input = JoypadInputForKey(keys, qtKey)) PressInput(*input);
}

void MainWindow::JoypadKeyUp(int qtKey) {
  if (std::optional<JoypadInput> input = JoypadInputForKey(keys, qtKey)) ReleaseInput(*input);
}

// --- Speed figure ----------------------------------------------------------------------------

void MainWindow::ShowSpeedFigure(const QString& caption) {
  speedCaption = caption;
  if (noteTimer.isActive()) return;
  speedLabel->setText(caption);
  PlaceSpeedLabel();
}

// A text too long for the label at its font is set smaller, down to a readable size; one still
// too long widens the label to the left, its right edge and its height kept. The fitting is done
// at the layout's scale, as a font scaled with the skin grows by its own steps, not exactly with it.
void MainWindow::PlaceSpeedLabel() {
  const QString text = speedLabel->text();
  QRect place = OnWindow(SpeedPlace);
  const QFont font = FontFitting(ScaledFont(speedFont, layoutScale), text, place.size(), Qt::AlignCenter,
                                 SmallestSpeedPoints * layoutScale);
  const int needed = CentredWidth(font, text);
  if (needed > place.width()) {
    place.setLeft(std::max(OnWindow(QRect(SpeedLeftmost, 0, 0, 0)).left(), place.right() + 1 - needed));
  }
  speedLabel->setFont(font);
  speedLabel->setGeometry(place);
}

// A note takes the label's place for a moment, shown whether the figure is or not; the figure
// comes back afterwards, brought up to date.
void MainWindow::ShowNote(const QString& text) {
  const QString figure = speedCaption;
  noteTimer.stop();
  ShowSpeedFigure(text);
  speedLabel->show();
  noteTimer.start();
  speedCaption = figure;
}

void MainWindow::EndNote() {
  ShowSpeedFigure(speedCaption);
  speedLabel->setVisible(speedShownByKey || frameTimer.FastForward());
}

// The figure is shown for as long as fast forward lasts, so the user sees how fast it goes.
void MainWindow::ShowFastForward(bool on) {
  if (noteTimer.isActive()) return;
  speedLabel->setVisible(speedShownByKey || on);
}

// --- Screenshots -----------------------------------------------------------------------------

QString MainWindow::ScreenshotFolder() const {
  return screenshotFolder.isEmpty() ? PicturesFolder() : screenshotFolder;
}

void MainWindow::SaveScreenshot(bool withSkin) {
  QImage picture;
  if (withSkin) {
    // A note of an earlier screenshot is kept out of the picture, and so is the black around a
    // full-screen skin.
    const bool noteShown = noteTimer.isActive();
    if (noteShown) speedLabel->hide();
    picture = grab(OnWindow(VisibleSkin).intersected(rect())).toImage();
    if (noteShown) speedLabel->show();
  } else {
    picture = screenView->Frame();
  }
  const Result<QString> saved =
      tandra::SaveScreenshot(picture, QDir(ScreenshotFolder()), cartridgeFileName, QDateTime::currentDateTime());
  if (saved) {
    ShowNote(tr("Saved"));
    speedLabel->setToolTip(saved.Value());
  } else {
    ShowNote(tr("Not saved"));
    speedLabel->setToolTip(QString::fromStdString(saved.Failure().Message));
  }
}

// --- Character keys --------------------------------------------------------------------------

void MainWindow::CharacterKey(QChar character) {
  switch (character.unicode()) {
    case 's':
    case 'S': emulator->SingleStep(); break;
    case 'r':
    case 'R': emulator->Run(); break;
    case 'l':
    case 'L': ToggleCartridgeList(); break;
    case 'B': BreakpointEntry(); break;
    case 'D': ToggleDebugger(); break;
    case 'F':
      speedShownByKey = true;
      speedLabel->show();
      break;
    default: break;
  }
}

void MainWindow::BreakpointEntry() {
  const std::optional<QString> text =
      boxes->AskText(tr("Enter Break Address"), tr("Set Break"),
                     QString::number(emulator->BreakAddress()));
  if (text) emulator->SetBreakAddress(*text);
}

// The window is made at the first Shift+D and afterwards only hidden and shown again, so that it
// keeps its place and its pages for the session.
void MainWindow::ToggleDebugger() {
  if (!debuggerWindow) debuggerWindow = new DebuggerWindow(*emulator, this);
  if (debuggerWindow->isVisible()) {
    debuggerWindow->hide();
  } else {
    debuggerWindow->Open();
  }
}

DebuggerWindow* MainWindow::Debugger() const { return debuggerWindow.data(); }

void MainWindow::ShowMenuAtScreen() { gameMenu->popup(screenView->mapToGlobal(QPoint(0, 0))); }

// --- Key routing -----------------------------------------------------------------------------

// --- Program keys ----------------------------------------------------------------------------

bool MainWindow::ProgramKeyDown(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->key() >= Qt::Key_F1 && event->key() < Qt::Key_F1 + SlotCount) {
    // A held key saves or loads once; Ctrl and Alt with a function key are the desktop's.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int slot = event->key() - Qt::Key_F1 + 1;
    if (event->isAutoRepeat()) return true;
    if (modifiers == Qt::ShiftModifier) SaveSlot(slot);
    if (modifiers == Qt::NoModifier) LoadSlot(slot);
    return true;
  }
  switch (event->key()) {
    case Qt::Key_F11:
      if (!event->isAutoRepeat()) SetFullScreen(!FullScreen());
      return true;
    case Qt::Key_Escape:
      if (FullScreen()) SetFullScreen(false);
      return true;
    // The right-button menu from the keyboard, at the game's screen.
    case Qt::Key_Menu:
      ShowMenuAtScreen();
      return true;
    case Qt::Key_F10:
      if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) return false;
      ShowMenuAtScreen();
      return true;
    case Qt::Key_F12:
      if (!event->isAutoRepeat()) SaveScreenshot(event->modifiers() & Qt::ShiftModifier);
      return true;
    case Qt::Key_Tab:
      if (emulator->Session().Ticking()) frameTimer.SetFastForward(true);
      return true;
    // Rewinding starts only while the game runs; the tick does the rest until the key comes up.
    case Qt::Key_Backspace:
      if (!event->isAutoRepeat() && GameOnScreen() && emulator->Session().Ticking()) emulator->SetRewinding(true);
      return true;
    // Ctrl and "=" is Ctrl and plus on keyboards where plus needs Shift.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      if (!control) return false;
      SetZoom(zoom + 1);
      return true;
    case Qt::Key_Minus:
      if (!control) return false;
      SetZoom(zoom - 1);
      return true;
    default: return false;
  }
}

bool MainWindow::ProgramKeyUp(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace) {
    if (!event->isAutoRepeat()) emulator->SetRewinding(false);
    return true;
  }
  if (event->key() != Qt::Key_Tab) return false;
  if (!event->isAutoRepeat()) frameTimer.SetFastForward(false);
  return true;
}

// A held key repeats its press but, unlike Qt's, the joypad sees no release between repeats.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (ProgramKeyDown(event)) return;
  JoypadKeyDown(event->key());
  if (!event->text().isEmpty()) CharacterKey(event->text().front());
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  if (ProgramKeyUp(event)) return;
  if (!event->isAutoRepeat()) JoypadKeyUp(event->key());
}

// Tab would otherwise move the keyboard focus between controls before the key handler sees it.
bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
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
      // Tab runs frames fast here too, instead of moving the focus off the list.
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) return true;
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
