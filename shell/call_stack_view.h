#pragma once
// The Calls page of the debugger window: the call stack where the machine stands, the newest
// frame first. Each row names the routine called (label and offset), the return address with
// its label, how it was entered (CALL, RST, interrupt) and a mark when the frame no longer
// matches the stack: SP has moved above its slot, its slot holds another address, or it was read
// from the stack's bytes rather than seen entered. A line above says from where the chain was
// followed. A click on a row shows the routine's code in the listing; a click on the return
// address shows the caller's code there.

#include <QCoreApplication>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QTreeWidget;

namespace tandra {

struct Machine;
namespace debug {
struct CallChain;
struct SymbolTable;
}  // namespace debug

class CallStackView final : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(CallStackView)

 public:
  enum Column { RoutineColumn, ReturnColumn, KindColumn, MarkColumn };

  explicit CallStackView(QWidget* parent);

  void Show(const debug::CallChain& chain, const Machine& m, const debug::SymbolTable& symbols);

  QTreeWidget* Frames() const { return frames; }
  QLabel* Note() const { return note; }
  // The address of a clicked row to show in the listing.
  std::function<void(int32_t)> FrameClicked;

 private:
  QLabel* note;
  QTreeWidget* frames;
};

}  // namespace tandra
