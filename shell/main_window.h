#pragma once
// The main window, a frameless picture of the handheld with the emulated screen set into
// it. It places the controls, moves with a drag on the skin, opens the right-button menu, and
// handles the power switch, the cartridge list, the joypad and the character keys, and the
// folder or cartridge named on the command line or dropped on it. It is shown at a zoom of 1x to
// 4x or full screen, with the whole layout scaled together, runs frames fast while Tab is held and
// backward while Backspace is held, saves screenshots, saves and loads the game's state in nine
// slots, and saves and opens the session as a replay file.

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "shell/frame_pacer.h"
#include "shell/gamepad_mapping.h"
#include "shell/joypad_keys.h"

class QAction;
class QActionGroup;
class QFileInfo;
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
  Q_PROPERTY(int zoom READ Zoom WRITE SetZoom NOTIFY ZoomChanged)

 public:
  static constexpr int ClientWidth = 233;
  static constexpr int ClientHeight = 386;
  // The window shape: the skin's rectangle moved by (3, 22), so its 3 left columns and 22 top
  // rows are cut off.
  static constexpr int ShapeLeft = 3;
  static constexpr int ShapeTop = 22;
  static constexpr int SmallestZoom = 1;
  static constexpr int LargestZoom = 4;
  // How long a short note (a screenshot saved) stands in the speed label's place.
  static constexpr int NoteMilliseconds = 2500;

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

  // Settings that last: the window takes the saved zoom (the largest that fits its screen when
  // that one does not), goes to its saved place when a screen still shows its top (centred on the
  // screen otherwise), moved wholly onto that screen when it would reach past an edge there, and
  // takes the saved key map and recent cartridges; from then on it records the last folder listed,
  // the cartridges started, the zoom chosen, its place when closed and the keys chosen. Without a
  // store nothing is read or kept, and the recent cartridges last as long as the window.
  void UseSettings(Settings* store);
  // The gamepads, read at each frame tick just before the frame runs, so that a button lands
  // between two frames exactly as a key does. None: the keyboard and the mouse only.
  void UseGamepads(std::unique_ptr<GamepadSource> source);
  const KeyMap& Keys() const { return keys; }
  // Applies the Controls dialog's choice, and keeps it when there is a store.
  void SetControls(const KeyMap& chosen, bool gamepadSwapsAB);
  // The window's size in whole multiples of the skin; outside SmallestZoom..LargestZoom is
  // brought to the nearer end, and a zoom at which the window would not fit its screen's
  // available area to the largest that fits (the smallest always). A window the new size takes
  // past the screen's right or bottom edge is moved back onto it. Full screen keeps its own fit
  // and takes the zoom when it ends.
  int Zoom() const { return zoom; }
  void SetZoom(int zoom);
  // The largest zoom at which the whole window fits an area of the given size; the smallest zoom
  // when none does.
  static int LargestZoomFitting(QSize available);
  // What a drag on the skin asks first: that the window system move the window, true when it
  // takes the move over (QWindow::startSystemMove unless set); otherwise the window follows the
  // pointer itself.
  void SetSystemMove(std::function<bool()> start) { systemMove = std::move(start); }
  // Full screen: the skin scaled by the largest whole factor that fits the screen, centred on
  // black; F11 or Escape ends it. It ends with the window
  // where it was before, at its zoom.
  void SetFullScreen(bool on);
  bool FullScreen() const;
  // Window pixels per skin pixel, and where the skin's top left corner lies, for the layout now.
  qreal LayoutScale() const { return layoutScale; }
  QPointF LayoutOrigin() const { return layoutOrigin; }

  // The saved-state slots of the running game: Shift+F1 to Shift+F9 save slot 1 to 9, F1 to F9
  // load it, and so do the menu's "Save State" and "Load State". A save or a load is said in a
  // short note in the speed label's place, and a failure or a refusal in a message box that says
  // why, the game untouched. With no game on the screen (none started, the power off, the list
  // shown) the keys only say so.
  void SaveSlot(int slot);
  void LoadSlot(int slot);
  // The folder that holds each cartridge's folder of slots; DefaultStatesFolder() unless set.
  void SetStatesFolder(const QString& folder) { statesFolder = folder; }
  QString StatesFolder() const;

  // Replays (shell/main_window_replays.cpp): the menu's Save Replay... writes the session as a
  // replay file, Open Replay... opens one, the game paused at its start with the whole replay in
  // the timeline. This opens the replay file for the cartridge file, as `tandra --replay FILE
  // CARTRIDGE` does: the cartridge starts, its folder listed, as a choice in the list would, but
  // paused. A refusal is said in a message box and changes nothing.
  void OpenReplay(const QByteArray& replayPath, const QByteArray& cartridgePath);

  // Saves the emulated screen (160 x 144), or with withSkin the window as shown, as a PNG in the
  // screenshot folder, and says so in a short note in the speed label's place.
  void SaveScreenshot(bool withSkin);
  // The folder screenshots go to; the user's pictures folder unless set.
  void SetScreenshotFolder(const QString& folder) { screenshotFolder = folder; }
  QString ScreenshotFolder() const;

 signals:
  void ZoomChanged(int zoom);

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
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PlaceControls();
  template <typename Control>
  Control* Place(Control* control, const char* name, int left, int top, int width, int height);
  // The window's part that shows the given part of the skin (or of the screen area, for its
  // children) at the layout's scale.
  QRect OnWindow(const QRect& skinPart, bool fromSkinOrigin = true) const;
  void ApplyLayout();
  void ApplyWindowSize();
  void BuildMenu();
  void ConnectControls();
  // The available area of the screen that shows the window's top left corner.
  QRect ScreenArea() const;
  void ApplyZoom(int size);
  void UpdateZoomEntries();
  void FillRecentMenu();
  QList<QByteArray> RecentCartridges() const;

  void ExitChosen();
  void AboutChosen();
  void ControlsChosen();
  void ResetSettingsChosen();
  void OpenChosen();
  void ClearRecentChosen();
  void ToggleCartridgeList();
  void ShowCartridgeList();
  void HideCartridgeList();
  void StartSelectedCartridge();
  void StartCartridge(const QByteArray& fileName);
  void RememberStarted(const QByteArray& fileName);
  void OpenCartridge(const QByteArray& path);
  bool EnterFolder(const QByteArray& folder);
  void ShowRefusal(const QString& text);
  void SetPower(bool on);
  void PowerSwitchClicked();
  // The right-button menu opened from the keyboard (the Menu key, Shift+F10).
  void ShowMenuAtScreen();
  // Fast forward's speed (FramePacer::FastForwardSpeeds): chosen in the menu and kept, or applied
  // from the settings.
  void SetFastForwardSpeed(int speed);
  void ApplyFastForwardSpeed(int speed);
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
  void PlaceSpeedLabel();
  void ShowNote(const QString& text);
  void EndNote();
  void ShowFastForward(bool on);
  // A game started, the power on and the list hidden: what the slot keys act on.
  bool GameOnScreen() const;
  QString CurrentSlotFolder() const;
  void FillSlotMenus();
  void AddReplayEntries();
  void SaveReplayChosen();
  void OpenReplayChosen();
  // The choices of Open Replay, with the ticks held by the caller.
  void OpenReplayHeld();
  // F1 to F9 with and without Shift, F11, F12, Tab, Backspace and Ctrl with plus or minus; true
  // when the key was one of them.
  bool ProgramKeyDown(QKeyEvent* event);
  bool ProgramKeyUp(QKeyEvent* event);

  std::unique_ptr<Dialogs> ownDialogs;
  Dialogs* boxes;
  FramePacer frameTimer;
  std::unique_ptr<EmulatorHost> emulator;
  QPixmap skin;
  QSize skinSize;  // in window pixels, as drawn
  QFont speedFont;
  QFont listFont;
  QString speedCaption;  // the caption, kept while a note stands in its place
  bool speedShownByKey = false;
  QTimer noteTimer;
  QString screenshotFolder;
  QString statesFolder;
  QString cartridgeFileName;  // of the cartridge last started
  QList<QByteArray> recentCartridges;  // when there is no settings store

  int zoom = 1;
  QPoint placeBeforeFullScreen;  // where full screen ends
  qreal layoutScale = 1;
  QPointF layoutOrigin;
  // Every control's place on the skin (or in the screen area), to scale it from.
  struct Placement {
    QWidget* Control;
    QRect OnSkin;
  };
  std::vector<Placement> placements;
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
  QLabel* firstStartHint;        // inside screenView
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
  QAction* openAction;
  QMenu* recentMenu;
  QMenu* zoomMenu;
  QActionGroup* zoomActions;
  QAction* largerAction;
  QAction* smallerAction;
  QAction* fullScreenAction;
  QMenu* fastForwardMenu;
  QActionGroup* fastForwardActions;
  QMenu* saveStateMenu;
  QMenu* loadStateMenu;
  QAction* saveReplayAction;
  QAction* openReplayAction;

  std::function<bool()> systemMove;
  // A left press on the skin, a drag the window follows itself, or neither (a move the window
  // system took over is its own).
  enum class DragState { None, Pressed, Following };
  DragState drag = DragState::None;
  QPoint dragPressedAt;  // where the press was, on the screen
  // A left drag on the skin keeps this point of the window under the pointer.
  int16_t dragX = 0;
  int16_t dragY = 0;
  // The mouse buttons holding each joypad input through its hot area.
  std::array<Qt::MouseButtons, 8> heldByMouse{};
};

}  // namespace tandra
