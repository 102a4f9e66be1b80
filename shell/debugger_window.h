#pragma once
// The debugger window: a modeless window beside the main one, opened and closed with Shift+D
// there. It shows the machine through its views at every frame call, step and stop, and turns
// its buttons and keys into the EmulatorHost's debugger commands; what each command does is the
// debug library's.

#include <QCoreApplication>
#include <QPoint>
#include <QWidget>
#include <optional>
#include <vector>

#include "debug/edits.h"

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;

namespace tandra {

class CallStackView;
class DisassemblyView;
class EmulatorHost;
class FramePacer;
class MemoryView;
class RegisterView;
class StackView;
class StopListView;
class VideoMemoryView;

class DebuggerWindow final : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(DebuggerWindow)

 public:
  DebuggerWindow(EmulatorHost& host, QWidget* mainWindow);

  // Shows the window wholly on the screen of the main window: where it was last while that is
  // still on a screen, else beside the main window where there is room.
  void Open();

  // The machine ran, stepped or moved: the listing follows PC again, and every view shows the
  // machine. everything: decode the listing's lines again too (after a load, a step or a move).
  void Refresh(bool everything);

  RegisterView* Registers() const { return registers; }
  DisassemblyView* Listing() const { return listing; }
  StackView* Stack() const { return stack; }
  MemoryView* Memory() const { return memory; }
  StopListView* StopList() const { return stopList; }
  CallStackView* Calls() const { return calls; }
  QTabWidget* LowerPages() const { return lowerPages; }
  // The status line, in an area of a fixed height that scrolls what does not fit.
  QLabel* Status() const { return status; }
  QLineEdit* WatchEntry() const { return watchEntry; }
  QLineEdit* GoToEntry() const { return goToEntry; }
  // What the address boxes take, for their tooltips.
  static QString AddressForms();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QAction* AddCommand(const QString& text, const QKeySequence& key, const char* name, void (DebuggerWindow::*command)());
  void Run();
  void Pause();
  void StepInto();
  void StepOver();
  void StepOut();
  void RunToSelected();
  void StepBack();
  void FrameBack();
  void FrameForward();
  void StepForward();
  void ReverseContinue();
  void PowerChanged(bool on, const QString& ended = {});
  // The status line says words, shown from their first line.
  void Say(const QString& words);
  void Place();
  void PlaceIfOffScreen();
  void ToggleBreakpoint(int32_t address);
  void WatchEntered();
  void MemoryAddressEntered();
  // Shows the machine in every view, the listing where it is.
  void ShowViews(bool everything);
  void GoToEntered();
  // The listing at a frame of the call stack.
  void ShowFrame(int32_t address);
  void ShowPc();
  bool MemoryEdited(int32_t address, const QString& text);
  void RegisterEdited(debug::RegisterName r, const QString& text);
  void SearchMemory();
  // "0150", "0150 (Start)", or with a ROM bank other than the one mapped, "02:4000 (Far)".
  QString Place(int32_t address, int32_t bank = -1) const;
  void SessionLoaded(const QString& memoryAddress);

  EmulatorHost& host;
  QWidget* mainWindow;
  std::optional<QPoint> place;
  bool shownBefore = false;
  // The commands that run or move the machine, off while the power is.
  std::vector<QAction*> machineCommands;

  QWidget* commandBar;
  QScrollArea* statusArea;
  QLabel* status;
  QLineEdit* watchEntry;
  QLineEdit* goToEntry;
  RegisterView* registers;
  StackView* stack;
  DisassemblyView* listing;
  QTabWidget* lowerPages;
  MemoryView* memory;
  VideoMemoryView* videoMemory;
  StopListView* stopList;
  CallStackView* calls;
};

}  // namespace tandra
