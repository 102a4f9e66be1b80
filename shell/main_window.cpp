#include "shell/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "shell/about_box.h"
#include "shell/artwork.h"
#include "shell/cartridge_list.h"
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

fMain::fMain(Dialogs* dialogs) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  if (!dialogs) {
    OwnDialogs = std::make_unique<QtDialogs>(this);
    dialogs = OwnDialogs.get();
  }
  Boxes = dialogs;

  setWindowTitle(QStringLiteral("Tandra"));
  setFixedSize(ClientWidth, ClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click on the skin leaves the keyboard focus where it was, on the list when it is shown.
  setFocusPolicy(Qt::NoFocus);
  // The right button opens the menu from the press itself; Qt's own context menu stays away.
  setContextMenuPolicy(Qt::PreventContextMenu);

  pscreen = Place(new ScreenView(this), "pscreen", 32, 23, 164, 148);
  lstROMS = Place(new CartridgeList(pscreen), "lstROMS", 1, 22, 159, 121);
  lstROMS->setFont(ProgramFont(QStringLiteral("MS Sans Serif"), 8.25, true));
  lstROMS->hide();
  LblCartSel = Place(new QLabel(QStringLiteral("Select Cartridge:"), pscreen), "LblCartSel", 2, 3, 158, 16);
  LblCartSel->setFont(ProgramFont(QStringLiteral("MS Sans Serif"), 8.25, true));
  LblCartSel->hide();

  lblspeed = Place(new QLabel(QStringLiteral("0.00"), this), "lblspeed", SpeedPlace.x(), SpeedPlace.y(),
                   SpeedPlace.width(), SpeedPlace.height());
  SpeedFont = ProgramFont(QStringLiteral("Courier New"), 9.75, true);
  lblspeed->setFont(SpeedFont);
  lblspeed->setAlignment(Qt::AlignCenter);
  lblspeed->setAttribute(Qt::WA_NoMousePropagation);
  lblspeed->hide();

  imgJU = Place(new OverlayImage(QStringLiteral("ju"), this), "imgJU", 37, 224, 25, 22);
  imgJD = Place(new OverlayImage(QStringLiteral("jd"), this), "imgJD", 37, 261, 25, 22);
  imgJR = Place(new OverlayImage(QStringLiteral("jr"), this), "imgJR", 58, 243, 21, 21);
  imgJL = Place(new OverlayImage(QStringLiteral("jl"), this), "imgJL", 19, 243, 21, 21);
  lblBtnB = Place(new HotArea(this), "lblBtnB", 181, 231, 35, 35);
  lblBtnA = Place(new HotArea(this), "lblBtnA", 138, 243, 38, 36);
  lblStart = Place(new HotArea(this), "lblStart", 116, 310, 34, 19);
  lblSelect = Place(new HotArea(this), "lblSelect", 83, 309, 34, 19);
  imgBtnA = Place(new OverlayImage(QStringLiteral("btn_a"), this), "imgBtnA", 138, 243, 38, 34);
  imgBtnB = Place(new OverlayImage(QStringLiteral("btn_b"), this), "imgBtnB", 178, 229, 38, 34);
  imgLED = Place(new OverlayImage(QStringLiteral("led"), this), "imgLED", 15, 67, 11, 10);
  lblGame = Place(new HotArea(this), "lblGame", 77, 171, 79, 20);
  lblPower = Place(new HotArea(this), "lblPower", 11, 63, 23, 23);

  mnuGame = new QMenu(QStringLiteral("Game"), this);
  mnuLoad = mnuGame->addAction(QStringLiteral("&Select Game"));
  mnuReset = mnuGame->addAction(QStringLiteral("&Reset"));
  mnuExit = mnuGame->addAction(QStringLiteral("E&xit"));
  mnuSep1 = mnuGame->addSeparator();
  mnuAbout = mnuGame->addAction(QStringLiteral("&About"));

  Emulator_ = std::make_unique<EmulatorHost>(Timer1, *pscreen, *Boxes);
  Timer1.SetFrameRunner([this] { return Emulator_->RunFrame(); });

  connect(&Timer1, &FramePacer::SpeedCaptionChanged, this, &fMain::ShowSpeedFigure);
  connect(mnuLoad, &QAction::triggered, this, &fMain::mnuLoad_Click);
  connect(mnuReset, &QAction::triggered, this, &fMain::mnuReset_Click);
  connect(mnuExit, &QAction::triggered, this, &fMain::mnuExit_Click);
  connect(mnuAbout, &QAction::triggered, this, &fMain::mnuAbout_Click);
  connect(lblGame, &HotArea::Click, this, &fMain::lblGame_Click);
  connect(lblPower, &HotArea::Click, this, &fMain::lblPower_Click);
  connect(lblPower, &HotArea::DblClick, this, &fMain::lblPower_DblClick);
  connect(lstROMS, &CartridgeList::DoubleClicked, this, &fMain::lstROMS_Start);
  connect(lstROMS, &CartridgeList::EnterPressed, this, &fMain::lstROMS_Start);
  ConnectHotArea(lblBtnA, JoypadInput::A);
  ConnectHotArea(lblBtnB, JoypadInput::B);
  ConnectHotArea(lblStart, JoypadInput::Start);
  ConnectHotArea(lblSelect, JoypadInput::Select);

  // Keys typed while the list has the focus come here first; the list then gets them too.
  lstROMS->installEventFilter(this);
  // A modal box takes the keyboard and the mouse while it is open; the window still has to see
  // a joypad key or button let go meanwhile, or the game would find it held ever after.
  QCoreApplication::instance()->installEventFilter(this);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

fMain::~fMain() {
  Timer1.SetEnabled(false);
  delete About;
}

void fMain::Form_Load() {
  setMask(QRegion(QRect(ShapeLeft, ShapeTop, ClientWidth, ClientHeight)).intersected(rect()));
  PopupEnabled = true;
  Timer1.SetInterval(33);
  Timer1.SetEnabled(false);
  Emulator_->BuildPatterns();
}

// --- Window surface and closing --------------------------------------------------------------

// The skin is drawn at the display's pixel ratio when first needed, and again when the window
// moves to a display with another ratio, so that it is as sharp as the display allows.
void fMain::paintEvent(QPaintEvent*) {
  if (Skin.isNull() || Skin.devicePixelRatio() != devicePixelRatioF()) {
    Skin = RenderArt(QStringLiteral("skin"), QSize(ClientWidth, ClientHeight), devicePixelRatioF());
  }
  QPainter(this).drawPixmap(0, 0, Skin);
}

void fMain::closeEvent(QCloseEvent* event) {
  Timer1.SetEnabled(false);
  Emulator_->DeleteSurfaces();
  if (About) About->close();
  event->accept();
  // Closing the main window ends the program, whatever other box is open.
  QCoreApplication::quit();
}

// --- Dragging and the menu -------------------------------------------------------------------

void fMain::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    DragX = WholePixel(event->position().x());
    DragY = WholePixel(event->position().y());
    // Where the window system can move a frameless window itself, let it.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    Dragging = true;
  } else if (event->button() == Qt::RightButton && PopupEnabled) {
    mnuGame->popup(event->globalPosition().toPoint());
  }
}

// The window is put where the grip point lies under the pointer, so it follows exactly.
void fMain::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::LeftButton || !Dragging) return;
  move(event->globalPosition().toPoint() - QPoint(DragX, DragY));
}

void fMain::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && Dragging) Dragging = false;
}

// --- Power switch and menu entries -----------------------------------------------------------

void fMain::lblPower_Click() {
  if (imgLED->isHidden()) {
    close();
    return;
  }
  Timer1.SetEnabled(false);
  pscreen->Clear();
  HideCartridgeList();
  imgLED->hide();
  QCoreApplication::processEvents();
}

void fMain::lblPower_DblClick() {
  pscreen->Clear();
  imgLED->hide();
  QCoreApplication::processEvents();
  close();
}

void fMain::mnuExit_Click() {
  imgLED->hide();
  QCoreApplication::processEvents();
  close();
}

void fMain::mnuAbout_Click() {
  if (!About) About = new frmAbout(this);
  About->show();
  About->raise();
  About->activateWindow();
}

void fMain::mnuReset_Click() { Emulator_->ResetCpu(); }

// --- Cartridge list --------------------------------------------------------------------------

void fMain::mnuLoad_Click() { ShowCartridgeList(); }

void fMain::ShowCartridgeList() {
  imgLED->show();
  Timer1.SetEnabled(false);
  pscreen->Clear();
  lstROMS->Fill(QDir::current());
  LblCartSel->show();
  lstROMS->show();
  lstROMS->setFocus();
}

void fMain::HideCartridgeList() {
  // The window's focus may rest on the list while another window is active (a box just closed):
  // it must not come back to a hidden list when this window is active again.
  const bool listHadFocus = lstROMS->hasFocus() || focusWidget() == lstROMS;
  LblCartSel->hide();
  lstROMS->hide();
  if (listHadFocus) {
    lstROMS->clearFocus();
    setFocus();
  }
}

void fMain::lblGame_Click() {
  if (lstROMS->isHidden()) {
    ShowCartridgeList();
    return;
  }
  HideCartridgeList();
  if (Emulator_->CartridgeLoaded()) {
    Timer1.SetEnabled(true);
  } else {
    imgLED->hide();
  }
}

void fMain::lstROMS_Start() {
  if (lstROMS->isHidden()) return;
  const QString fileName = lstROMS->SelectedFileName();
  if (fileName.isEmpty()) return;
  const EmulatorHost::LoadOutcome outcome = Emulator_->LoadCartridge(fileName);
  if (!outcome.Ok) {
    Boxes->ShowMessage(QStringLiteral("Tandra"), outcome.Message);
    return;
  }
  HideCartridgeList();
  pscreen->Clear();
  Emulator_->CreateScreenSurface();
  // The ROM bank was set to 1 by the load, after the reset.
  Timer1.SetEnabled(true);
}

// --- Joypad ----------------------------------------------------------------------------------

OverlayImage* fMain::OverlayFor(JoypadInput input) const {
  switch (input) {
    case JoypadInput::Right: return imgJR;
    case JoypadInput::Left: return imgJL;
    case JoypadInput::Up: return imgJU;
    case JoypadInput::Down: return imgJD;
    case JoypadInput::A: return imgBtnA;
    case JoypadInput::B: return imgBtnB;
    case JoypadInput::Select:
    case JoypadInput::Start: return nullptr;
  }
  return nullptr;
}

void fMain::PressInput(JoypadInput input) {
  Emulator_->Press(input);
  if (OverlayImage* overlay = OverlayFor(input)) overlay->show();
}

void fMain::ReleaseInput(JoypadInput input) {
  Emulator_->Release(input);
  if (OverlayImage* overlay = OverlayFor(input)) overlay->hide();
}

void fMain::ConnectHotArea(HotArea* area, JoypadInput input) {
  connect(area, &HotArea::MouseDown, this, [this, input](Qt::MouseButton button) {
    HeldByMouse[static_cast<size_t>(input)] |= button;
    PressInput(input);
  });
  connect(area, &HotArea::MouseUp, this, [this, input] {
    HeldByMouse[static_cast<size_t>(input)] = Qt::NoButton;
    ReleaseInput(input);
  });
}

// Releases the inputs held through a hot area by a button that is no longer down.
void fMain::ReleaseMouseInputs(Qt::MouseButtons stillDown) {
  for (size_t i = 0; i < HeldByMouse.size(); ++i) {
    if (HeldByMouse[i] == Qt::NoButton || (HeldByMouse[i] & stillDown)) continue;
    HeldByMouse[i] = Qt::NoButton;
    ReleaseInput(static_cast<JoypadInput>(i));
  }
}

void fMain::Form_KeyDown(int qtKey) {
  if (std::optional<JoypadInput> input = JoypadInputForKey(qtKey)) PressInput(*input);
}

void fMain::Form_KeyUp(int qtKey) {
  if (std::optional<JoypadInput> input = JoypadInputForKey(qtKey)) ReleaseInput(*input);
}

// --- Speed figure ----------------------------------------------------------------------------

// A figure too long for the label at its font is set smaller, down to a readable size; one still
// too long widens the label to the left, its right edge and its height kept.
void fMain::ShowSpeedFigure(const QString& caption) {
  const QFont font = FontFitting(SpeedFont, caption, SpeedPlace.size(), Qt::AlignCenter, SmallestSpeedPoints);
  QRect place = SpeedPlace;
  const int needed = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(caption)));
  if (needed > place.width()) place.setLeft(std::max(SpeedLeftmost, place.right() + 1 - needed));
  lblspeed->setFont(font);
  lblspeed->setGeometry(place);
  lblspeed->setText(caption);
}

// --- Character keys --------------------------------------------------------------------------

void fMain::Form_KeyPress(QChar character) {
  switch (character.unicode()) {
    case 's':
    case 'S': Emulator_->SingleStep(); break;
    case 'r':
    case 'R': Timer1.SetEnabled(true); break;
    case 'l':
    case 'L': lblGame_Click(); break;
    case 'B': BreakpointEntry(); break;
    case 'F': lblspeed->show(); break;
    default: break;
  }
}

void fMain::BreakpointEntry() {
  const std::optional<QString> text =
      Boxes->AskText(QStringLiteral("Enter Break Address"), QStringLiteral("Set Break"),
                     QString::number(Emulator_->BreakAddress()));
  if (text) Emulator_->SetBreakAddress(*text);
}

// --- Key routing -----------------------------------------------------------------------------

// A held key repeats its press but, unlike Qt's, the joypad sees no release between repeats.
void fMain::keyPressEvent(QKeyEvent* event) {
  Form_KeyDown(event->key());
  if (!event->text().isEmpty()) Form_KeyPress(event->text().front());
}

void fMain::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) Form_KeyUp(event->key());
}

bool fMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == lstROMS) {
    if (type == QEvent::KeyPress) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
    } else if (type == QEvent::KeyRelease) {
      keyReleaseEvent(static_cast<QKeyEvent*>(event));
    }
    // A hidden list takes no keys: during play they are the joypad's alone.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && lstROMS->isHidden()) return true;
    return QWidget::eventFilter(watched, event);
  }
  if (watched == this && type == QEvent::WindowUnblocked) {
    // A release that came while a box blocked this window was never delivered anywhere.
    ReleaseMouseInputs(QGuiApplication::mouseButtons());
  } else if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() != this) {
    if (type == QEvent::KeyRelease) {
      keyReleaseEvent(static_cast<QKeyEvent*>(event));
    } else if (type == QEvent::MouseButtonRelease) {
      ReleaseMouseInputs(static_cast<QMouseEvent*>(event)->buttons());
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tandra
