#pragma once
// The main window, a frameless picture of the handheld with the emulated screen set into
// it. It places the controls, moves with a drag on the skin, opens the right-button menu, and
// handles the power switch, the cartridge list, the joypad and the character keys, and the
// folder or cartridge named on the command line or dropped on it.

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "shell/frame_pacer.h"
#include "shell/joypad_keys.h"

class QAction;
class QFileInfo;
class QLabel;
class QMenu;

namespace tandra {

class CartridgeList;
class DebuggerWindow;
class Dialogs;
class EmulatorHost;
class HotArea;
class OverlayImage;
class ScreenView;
class AboutBox;

class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int ClientWidth = 233;
  static constexpr int ClientHeight = 386;
  // The window shape: the skin's rectangle moved by (3, 22), so its 3 left columns and 22 top
  // rows are cut off.
  static constexpr int ShapeLeft = 3;
  static constexpr int ShapeTop = 22;

  // dialogs answers the modal boxes; the window's own message and input boxes when null. The
  // window is complete when constructed: shape, controls, menu and frame timer.
  explicit MainWindow(Dialogs* dialogs = nullptr);
  ~MainWindow() override;

  EmulatorHost& Emulator() { return *emulator; }
  FramePacer& FrameTimer() { return frameTimer; }
  const FramePacer& FrameTimer() const { return frameTimer; }
  // The About box once it has been opened; null before.
  AboutBox* About() const { return aboutBox; }
  // The debugger window once Shift+D has first opened it; null before.
  DebuggerWindow* Debugger() const;

  // Opens a path named on the command line as if the program had been started there: a folder
  // becomes the current one, and a cartridge file's folder does, its cartridge then started as a
  // choice in the list would be. A path that is missing or neither is refused with a message box.
  void Open(const QString& path);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PlaceControls();
  void BuildMenu();
  void ConnectControls();

  void ExitChosen();
  void AboutChosen();
  void ToggleCartridgeList();
  void ShowCartridgeList();
  void HideCartridgeList();
  void StartSelectedCartridge();
  void StartCartridge(const QString& fileName);
  void OpenCartridge(const QFileInfo& file);
  bool EnterFolder(const QString& folder);
  void ShowRefusal(const QString& text);
  void SetPower(bool on);
  void PowerSwitchClicked();
  void PowerSwitchDoubleClicked();

  void JoypadKeyDown(int qtKey);
  void JoypadKeyUp(int qtKey);
  void CharacterKey(QChar character);
  void BreakpointEntry();
  void ToggleDebugger();
  OverlayImage* OverlayFor(JoypadInput input) const;
  void PressInput(JoypadInput input);
  void ReleaseInput(JoypadInput input);
  void ConnectHotArea(HotArea* area, JoypadInput input);
  void ReleaseAllInputs();
  void ShowSpeedFigure(const QString& caption);

  std::unique_ptr<Dialogs> ownDialogs;
  Dialogs* boxes;
  FramePacer frameTimer;
  std::unique_ptr<EmulatorHost> emulator;
  QPixmap skin;
  QFont speedFont;
  AboutBox* aboutBox = nullptr;
  QPointer<DebuggerWindow> debuggerWindow;

  // Controls, from back to front.
  ScreenView* screenView;
  CartridgeList* cartridgeList;  // inside screenView
  QLabel* listCaption;           // inside screenView
  QLabel* speedLabel;
  OverlayImage* padUpPressed;
  OverlayImage* padDownPressed;
  OverlayImage* padRightPressed;
  OverlayImage* padLeftPressed;
  HotArea* buttonB;
  HotArea* buttonA;
  HotArea* startButton;
  HotArea* selectButton;
  OverlayImage* buttonAPressed;
  OverlayImage* buttonBPressed;
  OverlayImage* powerLed;
  HotArea* namePlate;
  HotArea* powerSwitch;

  // The right-button menu and its entries.
  QMenu* gameMenu;
  QAction* selectGameAction;
  QAction* resetAction;
  QAction* exitAction;
  QAction* aboutAction;

  // A left drag on the skin keeps this point of the window under the pointer.
  bool dragging = false;
  int16_t dragX = 0;
  int16_t dragY = 0;
  // The mouse buttons holding each joypad input through its hot area.
  std::array<Qt::MouseButtons, 8> heldByMouse{};
};

}  // namespace tandra
