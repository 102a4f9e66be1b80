#pragma once
// The right-button menu's "Save State" and "Load State": one entry for each slot, with its
// number, the time it was saved and a small picture of its screen, and the key that does the same
// (Shift+F1 to Shift+F9 to save, F1 to F9 to load). An empty slot says so and cannot be loaded.

#include <QMenu>
#include <vector>

#include "shell/state_slots.h"

namespace tandra {

enum class SlotUse { Save, Load };

// An empty menu, its entries' icons large enough for the slots' pictures. The entries' data is
// the slot's number.
QMenu* MakeSlotMenu(const QString& title, const char* objectName, QWidget* parent);

// Replaces the menu's entries with one for each slot, named "saveSlotNAction" or "loadSlotNAction".
void FillSlotMenu(QMenu& menu, const std::vector<SlotSummary>& summaries, SlotUse use);

}  // namespace tandra
