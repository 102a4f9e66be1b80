/*
 * Shows the machine's breakpoint and the debugger's stops as table rows and turns clicks into
 * changes of them. The stops themselves stay in the debugger: a row holds only an id, which is
 * looked up again for every action, because a stop may have gone since the row was made. Each
 * action changes the debugger or the machine first, then calls Show to bring the rows into line,
 * then tells Changed. Show rebuilds the table only when its key of the rows differs from the last
 * one, and the filling flag keeps the view's own writes to the table from being taken for the
 * user's ticks.
 */
#include "shell/stop_list_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/machine.h"
#include "debug/break_address.h"
#include "debug/debugger.h"
#include "shell/readout_style.h"
#include "shell/stop_dialog.h"

namespace tandra {

namespace {

// The stop's id is stored under this role in the On column; the machine's breakpoint stores
// MachineRow there.
constexpr int IdRole = Qt::UserRole;

// Padded to four digits: 0xC0 becomes $00C0.
QString Hex4(int32_t address) { return QStringLiteral("$%1").arg(address, 4, 16, QLatin1Char('0')).toUpper(); }

// A target of 0 or 1 shows the bare count; with a target of 5, three hits show as "3 / 5".
QString HitsText(const debug::Stop& stop) {
  if (stop.Settings.HitTarget > 1) return QStringLiteral("%1 / %2").arg(stop.Hits).arg(stop.Settings.HitTarget);
  return QString::number(stop.Hits);
}

}  // namespace

// The table starts empty and is first filled by Show. The closing SelectionChanged greys out Edit
// and Delete, since nothing is selected yet.
StopListView::StopListView(QWidget* parent, debug::Debugger& d, Machine& m) : QWidget(parent), debugger(d), machine(m) {
  table = new QTreeWidget(this);
  table->setObjectName(QStringLiteral("stopTable"));
  table->setColumnCount(Columns);
  table->setHeaderLabels({tr("On"), tr("Kind"), tr("Address"), tr("Condition"), tr("Hits")});
  table->setRootIsDecorated(false);
  table->setUniformRowHeights(true);
  table->setAllColumnsShowFocus(true);
  // Switched off because Hits, the last column, would otherwise take spare width that is meant for
  // the condition.
  table->header()->setStretchLastSection(false);
  table->header()->setSectionResizeMode(ConditionColumn, QHeaderView::Stretch);
  for (int column : {OnColumn, KindColumn, PlaceColumn, HitsColumn}) {
    table->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  // Qt sends this signal for changes made by code as well as by the user, which is why ItemChanged
  // looks at filling.
  connect(table, &QTreeWidget::itemChanged, this, &StopListView::ItemChanged);
  connect(table, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
  connect(table, &QTreeWidget::itemSelectionChanged, this, &StopListView::SelectionChanged);

  auto* addBreakpoint = new QPushButton(tr("Add Breakpoint..."), this);
  addBreakpoint->setObjectName(QStringLiteral("addBreakpointButton"));
  auto* addWatch = new QPushButton(tr("Add Watch..."), this);
  addWatch->setObjectName(QStringLiteral("addWatchButton"));
  editButton = new QPushButton(tr("Edit..."), this);
  editButton->setObjectName(QStringLiteral("editStopButton"));
  deleteButton = new QPushButton(tr("Delete"), this);
  deleteButton->setObjectName(QStringLiteral("deleteStopButton"));
  connect(addBreakpoint, &QPushButton::clicked, this, &StopListView::AddBreakpoint);
  connect(addWatch, &QPushButton::clicked, this, &StopListView::AddWatch);
  connect(editButton, &QPushButton::clicked, this, &StopListView::EditSelected);
  connect(deleteButton, &QPushButton::clicked, this, &StopListView::DeleteSelected);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(addBreakpoint);
  buttons->addWidget(addWatch);
  buttons->addWidget(editButton);
  buttons->addWidget(deleteButton);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table, 1);
  layout->addLayout(buttons);
  SelectionChanged();
}

// Each row as a number: its id (0 for the machine's breakpoint), kind and address, so that a
// change of any of them makes the rows again. On and off and the hits change in the rows as they
// stand: a tick in a row's box must not take down the row Qt is still handling the click on.
void StopListView::Show() {
  std::vector<uint64_t> now;
  if (debug::MachineBreakpointSet(machine)) now.push_back(static_cast<uint64_t>(machine.BreakAddress) << 33);
  for (const debug::Stop& stop : debugger.Stops.List) {
    // The id takes the low 32 bits, a 16-bit address bits 33 to 48 and the kind the bits from 50
    // up, so the parts do not overlap. The casts widen before the shift, which would otherwise
    // push bits out of a 32-bit value.
    now.push_back(stop.Id | (static_cast<uint64_t>(stop.First) << 33) | (static_cast<uint64_t>(stop.Settings.Kind) << 50));
  }
  if (now != shown) {
    shown = std::move(now);
    Rebuild();
    return;
  }
  // setCheckState below emits itemChanged at once; without the flag ItemChanged would treat it as
  // a click and call back into Show.
  filling = true;
  for (int row = 0; row < table->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = table->topLevelItem(row);
    if (const debug::Stop* stop = debug::FindStop(debugger.Stops, item->data(OnColumn, IdRole).toUInt())) {
      const Qt::CheckState on = stop->Settings.Enabled ? Qt::Checked : Qt::Unchecked;
      if (item->checkState(OnColumn) != on) item->setCheckState(OnColumn, on);
      const QString hits = HitsText(*stop);
      if (item->text(HitsColumn) != hits) item->setText(HitsColumn, hits);
    }
  }
  filling = false;
}

// Makes all rows anew and selects again what was selected. The selection is read as an id before
// clear, which deletes the items, and filling stays set until the last check state is written.
void StopListView::Rebuild() {
  bool machineSelected = false;
  const uint32_t selected = SelectedId(&machineSelected);
  filling = true;
  table->clear();
  const QFont fixed = MonospaceFont();
  auto addRow = [&](uint32_t id, const QString& kind, const QString& place, const QString& condition, const QString& hits) {
    auto* item = new QTreeWidgetItem(table);
    item->setData(OnColumn, IdRole, id);
    item->setText(KindColumn, kind);
    item->setText(PlaceColumn, place);
    item->setText(ConditionColumn, condition);
    item->setText(HitsColumn, hits);
    for (int column : {PlaceColumn, ConditionColumn, HitsColumn}) item->setFont(column, fixed);
    return item;
  };
  if (debug::MachineBreakpointSet(machine)) {
    QTreeWidgetItem* item = addRow(MachineRow, tr("Breakpoint (Shift+B)"), Hex4(machine.BreakAddress),
                                   QString(), QString());
    // Always on while it holds an address; Delete sets it to none.
    item->setCheckState(OnColumn, Qt::Checked);
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setToolTip(KindColumn, tr("The machine's own breakpoint, set with Shift+B; Delete clears it"));
    if (machineSelected) item->setSelected(true);
  }
  for (const debug::Stop& stop : debugger.Stops.List) {
    QTreeWidgetItem* item = addRow(stop.Id, QString::fromLatin1(debug::KindName(stop.Settings.Kind)),
                                   QString::fromStdString(stop.Settings.Place),
                                   QString::fromStdString(stop.Settings.ConditionText), HitsText(stop));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(OnColumn, stop.Settings.Enabled ? Qt::Checked : Qt::Unchecked);
    if (stop.Id == debugger.Stops.WatchBoxId) item->setToolTip(KindColumn, tr("Set by the Watch box"));
    // A selected machine row also gives the id 0, so the flag keeps it from being matched against
    // a stop. If the selected stop is gone, no row is selected and SelectionChanged greys out the
    // buttons.
    if (!machineSelected && stop.Id == selected) item->setSelected(true);
  }
  filling = false;
  // The table made again repaints only the columns whose width changed: the rows that went would
  // stay drawn in the others until some later paint.
  table->viewport()->update();
  SelectionChanged();
}

int StopListView::RowOf(uint32_t id) const {
  for (int row = 0; row < table->topLevelItemCount(); ++row) {
    if (table->topLevelItem(row)->data(OnColumn, IdRole).toUInt() == id) return row;
  }
  return -1;
}

// Returns 0 both for no selection and for the machine's row; machineRow tells the two apart and
// may be null when the caller does not care.
uint32_t StopListView::SelectedId(bool* machineRow) const {
  const QList<QTreeWidgetItem*> items = table->selectedItems();
  if (items.isEmpty()) {
    if (machineRow) *machineRow = false;
    return 0;
  }
  const uint32_t id = items.front()->data(OnColumn, IdRole).toUInt();
  if (machineRow) *machineRow = id == MachineRow;
  return id;
}

void StopListView::SelectionChanged() {
  bool machineRow = false;
  const uint32_t id = SelectedId(&machineRow);
  // The machine's breakpoint can be deleted but has no settings to edit, so its row enables Delete
  // alone.
  editButton->setEnabled(id != 0);
  deleteButton->setEnabled(id != 0 || machineRow);
}

void StopListView::ItemChanged(QTreeWidgetItem* item, int column) {
  if (filling || column != OnColumn) return;
  const uint32_t id = item->data(OnColumn, IdRole).toUInt();
  const debug::Stop* stop = debug::FindStop(debugger.Stops, id);
  const bool on = item->checkState(OnColumn) == Qt::Checked;
  // Nothing happens when the row has no stop or the stop already has this state, so Changed is
  // told only of real switches.
  if (!stop || stop->Settings.Enabled == on) return;
  debug::EnableStop(debugger.Stops, id, on);
  // On and off are not part of the key in Show, so the switch by itself leaves the clicked row in
  // place.
  Show();
  if (Changed) Changed();
}

// The last argument is the id being edited; 0 means that OK adds a new stop.
void StopListView::AddBreakpoint() { OpenDialog(tr("Add Breakpoint"), {}, 0); }

void StopListView::AddWatch() {
  debug::StopSettings settings;
  // The default settings are replaced by a write watch as the starting choice; the user can still
  // pick another kind in the box.
  settings.Kind = debug::StopKind::WriteWatch;
  OpenDialog(tr("Add Watch"), settings, 0);
}

void StopListView::EditSelected() {
  const uint32_t id = SelectedId(nullptr);
  const debug::Stop* stop = debug::FindStop(debugger.Stops, id);
  // Reached by a double-click on the machine's row too, where the Edit button's greying does not
  // help.
  if (!stop) return;
  const bool breakpoint = stop->Settings.Kind == debug::StopKind::Breakpoint;
  OpenDialog(breakpoint ? tr("Edit Breakpoint") : tr("Edit Watch"), stop->Settings, id);
}

void StopListView::DeleteSelected() {
  bool machineRow = false;
  const uint32_t id = SelectedId(&machineRow);
  // Tested before RemoveStop because the machine's breakpoint is not in the debugger's list and
  // its id names no stop there.
  if (machineRow) {
    debug::ClearMachineBreakpoint(machine);
  } else if (!debug::RemoveStop(debugger.Stops, id)) {
    // Nothing was removed, so the rows stay and Changed is not told.
    return;
  }
  Show();
  if (Changed) Changed();
}

StopDialog* StopListView::Dialog() const { return dialog.data(); }

// The box is window-modal and returns at once; its OK makes the stop, or keeps it open with the
// reason it cannot.
void StopListView::OpenDialog(const QString& title, const debug::StopSettings& start, uint32_t editing) {
  // One box at a time: an earlier one is closed, dropping what was typed in it, before the pointer
  // moves on to the new one.
  if (dialog) dialog->close();
  dialog = new StopDialog(this, title, start);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Runs from StopDialog::accept. The box is a child of this view, so the captured this outlives
  // it; the id is captured rather than a pointer to the stop, which could be deleted while the box
  // is open.
  dialog->Accept = [this, editing](const debug::StopSettings& settings) {
    Result<debug::Stop> stop = debug::MakeStop(settings, debugger.Symbols);
    // Returned before the list is touched, so a failed OK leaves the old stop as it was. The text
    // is shown in the box.
    if (!stop) return QString::fromStdString(stop.Failure().Message);
    // A stop deleted while its box was open is added again.
    if (editing != 0 && debug::FindStop(debugger.Stops, editing)) {
      debug::ReplaceStop(debugger.Stops, editing, std::move(stop).Value());
    } else {
      debug::AddStop(debugger.Stops, std::move(stop).Value());
    }
    // The key lacks the condition, the address as typed and the hit target. Changing A == 3 to A
    // == 4 would give the same key and leave the old text in the row; the emptied key never
    // matches, as the list now holds at least this stop.
    shown.clear();  // an edit may change only the words
    Show();
    if (Changed) Changed();
    // The empty answer makes the box close.
    return QString();
  };
  dialog->open();
}

}  // namespace tandra
