#pragma once
// fMain: the main window, a frameless picture of the handheld with the emulated screen set into
// it. It places the controls, moves with a drag on the skin, opens the right-button menu, and
// handles the power switch, the cartridge list, the joypad and the character keys.

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "shell/frame_pacer.h"
#include "shell/joypad_keys.h"

class QAction;
class QLabel;
class QMenu;

namespace tandra {

class CartridgeList;
class Dialogs;
class EmulatorHost;
class HotArea;
class OverlayImage;
class ScreenView;
class frmAbout;

class fMain final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int ClientWidth = 233;
  static constexpr int ClientHeight = 386;
  // The window shape: the skin's rectangle moved by (3, 22), so its 3 left columns and 22 top
  // rows are cut off.
  static constexpr int ShapeLeft = 3;
  static constexpr int ShapeTop = 22;

  // dialogs answers the modal boxes; the window's own message and input boxes when null.
  explicit fMain(Dialogs* dialogs = nullptr);
  ~fMain() override;

  // The load step, run before the window is first shown: shape, menu, timer, pattern surfaces.
  void Form_Load();

  EmulatorHost& Emulator() { return *Emulator_; }
  frmAbout* AboutBox() const { return About; }

  // The frame timer; it lives as long as the window.
  FramePacer Timer1;

  // Controls, from back to front.
  ScreenView* pscreen;
  CartridgeList* lstROMS;  // inside pscreen
  QLabel* LblCartSel;      // inside pscreen
  QLabel* lblspeed;
  OverlayImage* imgJU;
  OverlayImage* imgJD;
  OverlayImage* imgJR;
  OverlayImage* imgJL;
  HotArea* lblBtnB;
  HotArea* lblBtnA;
  HotArea* lblStart;
  HotArea* lblSelect;
  OverlayImage* imgBtnA;
  OverlayImage* imgBtnB;
  OverlayImage* imgLED;
  HotArea* lblGame;
  HotArea* lblPower;

  // The right-button menu and its entries, in order.
  QMenu* mnuGame;
  QAction* mnuLoad;
  QAction* mnuReset;
  QAction* mnuExit;
  QAction* mnuSep1;
  QAction* mnuAbout;

  bool PopupEnabled = false;
  bool Dragging = false;
  int16_t DragX = 0;
  int16_t DragY = 0;

  // Handlers, named for the control and event they serve.
  void mnuLoad_Click();
  void mnuReset_Click();
  void mnuExit_Click();
  void mnuAbout_Click();
  void lblGame_Click();
  void lblPower_Click();
  void lblPower_DblClick();
  void lstROMS_Start();
  void Form_KeyDown(int qtKey);
  void Form_KeyUp(int qtKey);
  void Form_KeyPress(QChar character);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowCartridgeList();
  void HideCartridgeList();
  void BreakpointEntry();
  OverlayImage* OverlayFor(JoypadInput input) const;
  void PressInput(JoypadInput input);
  void ReleaseInput(JoypadInput input);
  void ConnectHotArea(HotArea* area, JoypadInput input);
  void ReleaseMouseInputs(Qt::MouseButtons stillDown);
  void ShowSpeedFigure(const QString& caption);

  std::unique_ptr<Dialogs> OwnDialogs;
  Dialogs* Boxes;
  std::unique_ptr<EmulatorHost> Emulator_;
  QPixmap Skin;
  QFont SpeedFont;
  frmAbout* About = nullptr;
  // The mouse buttons holding each joypad input through its hot area.
  std::array<Qt::MouseButtons, 8> HeldByMouse{};
};

}  // namespace tandra
