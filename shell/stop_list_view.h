#pragma once
// Every breakpoint and watch in one list: the machine's own breakpoint (the Shift+B address)
// first while it holds an address, then the debugger's stops in the order they were added, each
// with a box that switches it on and off, its kind, address, condition and hits. Add Breakpoint
// and Add Watch open the stop's box empty, Edit (or a double-click) with the stop's fields, and
// Delete removes the stop (for the machine's breakpoint: sets it to none).

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "debug/stop_set.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tandra {

struct Machine;
class StopDialog;
namespace debug {
struct Debugger;
}

class StopListView final : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(StopListView)

 public:
  enum Column { OnColumn, KindColumn, PlaceColumn, ConditionColumn, HitsColumn, Columns };

  StopListView(QWidget* parent, debug::Debugger& debugger, Machine& machine);

  // Brings the rows up to date with the stops; only the boxes and the hits, in the rows as they
  // stand, while the stops are the same ones.
  void Show();
  // Told after a stop was added, edited, switched or deleted, and after the machine's breakpoint
  // was cleared.
  std::function<void()> Changed;

  QTreeWidget* Table() const { return table; }
  // The row of a stop of the list by its id, or of the machine's breakpoint by MachineRow; -1
  // when it has none.
  int RowOf(uint32_t id) const;
  static constexpr uint32_t MachineRow = 0;
  // The box open for an add or an edit, or null.
  StopDialog* Dialog() const;

  void AddBreakpoint();
  void AddWatch();
  void EditSelected();
  void DeleteSelected();

 private:
  void Rebuild();
  void OpenDialog(const QString& title, const debug::StopSettings& start, uint32_t editing);
  void ItemChanged(QTreeWidgetItem* item, int column);
  void SelectionChanged();
  uint32_t SelectedId(bool* machine) const;

  debug::Debugger& debugger;
  Machine& machine;
  QTreeWidget* table;
  QPushButton* editButton;
  QPushButton* deleteButton;
  // Let go by Qt when the box closes, or when it goes with this view: no signal reaches a view
  // that is being taken apart.
  QPointer<StopDialog> dialog;
  // What the rows show, to know when they must be made again.
  std::vector<uint64_t> shown;
  bool filling = false;
};

}  // namespace tandra
