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
#include "shell/gamepad_mapping.h"
#include "shell/joypad_keys.h"

class QAction;
class QLabel;
class QMenu;

namespace tandra {

class CartridgeList;
class DebuggerWindow;
class Dialogs;
class EmulatorHost;
class GamepadSource;
class HotArea;
class Settings;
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
  // choice in the list would be. A path that is missing or neither is refused with a message box
  // that says why. The path is the file system's bytes, whatever the locale's encoding.
  void Open(const QByteArray& path);
  void Open(const QString& path);

  // Settings that last: the window goes to its saved place (when a screen still shows it) and
  // takes the saved key map; from then on it records the last folder listed, the cartridges
  // started, its place when closed and the keys chosen. Without a store nothing is read or kept.
  void UseSettings(Settings* store);
  // The gamepads, read at each frame tick just before the frame runs, so that a button lands
  // between two frames exactly as a key does. None: the keyboard and the mouse only.
  void UseGamepads(std::unique_ptr<GamepadSource> source);
  const KeyMap& Keys() const { return keys; }
  // Applies the Controls dialog's choice, and keeps it when there is a store.
  void SetControls(const KeyMap& chosen, bool gamepadSwapsAB);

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
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PlaceControls();
  void BuildMenu();
  void ConnectControls();

  void ExitChosen();
  void AboutChosen();
  void ControlsChosen();
  void ResetSettingsChosen();
  void ToggleCartridgeList();
  void ShowCartridgeList();
  void HideCartridgeList();
  void StartSelectedCartridge();
  void StartCartridge(const QByteArray& fileName);
  void OpenCartridge(const QByteArray& path);
  bool EnterFolder(const QByteArray& folder);
  void ShowRefusal(const QString& text);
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
  void ApplyInputChange(JoypadInput input, InputSources::Change change);
  void ReadGamepads();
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
  Settings* settings = nullptr;
  KeyMap keys = DefaultKeyMap();
  std::unique_ptr<GamepadSource> gamepads;
  GamepadMapping gamepadMapping;
  // The keyboard and the mouse as one source, the gamepads as the other.
  InputSources inputSources;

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
  QAction* controlsAction;
  QAction* resetSettingsAction;
  QAction* aboutAction;

  // A left drag on the skin keeps this point of the window under the pointer.
  bool dragging = false;
  int16_t dragX = 0;
  int16_t dragY = 0;
  // The mouse buttons holding each joypad input through its hot area.
  std::array<Qt::MouseButtons, 8> heldByMouse{};
};

}  // namespace tandra
