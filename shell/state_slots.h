#pragma once
// Where the saved-state slots of a cartridge live and what each holds. Slots 1 to SlotCount are
// state files (files/state_file.h) named slot-N.state in a folder of their own for each cartridge,
// named by the SHA-1 of the cartridge file's bytes, so that two cartridges never share a slot and a
// renamed or moved cartridge keeps its states.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <cstdint>

#include "core/machine.h"
#include "files/sha1.h"
#include "video/frame_buffer.h"

namespace tandra {

constexpr int SlotCount = 9;
// A slot's picture: the screen at half size, one pixel for each 2 x 2 block.
constexpr int SlotPictureWidth = ScreenWidth / 2;
constexpr int SlotPictureHeight = ScreenHeight / 2;

// The folder that holds a folder of slots for each cartridge: "states" in the program's data
// folder (~/.local/share/tandra/states on Linux).
QString DefaultStatesFolder();
// statesFolder/<SHA-1 in hex>: the slots of the cartridge with this SHA-1.
QString SlotFolder(const QString& statesFolder, const files::Sha1Digest& cartridge);
// slotFolder/slot-N.state
QString SlotPath(const QString& slotFolder, int slot);

// Removes the temporaries that saves left in the cartridges' folders of slots when the program
// was ended during one (files::RemoveStaleTemporaries: only those of slot files, and only stale
// ones, so that another copy of the program saving meanwhile keeps its own). Done at each start.
void RemoveStaleSlotTemporaries(const QString& statesFolder);

struct SlotSummary {
  int Number = 0;
  bool Filled = false;  // a state file is there
  QDateTime Saved;      // when it was written
  // Its screen, SlotPictureWidth x SlotPictureHeight in the four greys; null when the file cannot
  // be loaded (its load says why).
  QImage Picture;
};

// What slot number of slotFolder holds, read for the loaded cartridge (its SHA-1 and bank count).
SlotSummary DescribeSlot(const QString& slotFolder, int number, const files::Sha1Digest& cartridge,
                         int32_t romBankCount);

// The picture the frame renderer composes from the machine's video memory, at half size: each
// pixel the darkest of its 2 x 2 block, so that lines one pixel thin stay.
QImage SlotPicture(const Machine& m);

}  // namespace tandra
