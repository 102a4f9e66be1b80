/*
 * Names the files that hold saved states, one folder per cartridge digest, and sums up a slot for
 * display. DescribeSlot looks for the slot's file, reads it, restores it into a temporary machine
 * and has SlotPicture draw that machine's screen at reduced size. Nothing is cached, so each
 * summary reads the disk again.
 */
#include "shell/state_slots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "files/machine_state.h"
#include "files/replace_file.h"
#include "files/state_file.h"
#include "video/renderer.h"

namespace tandra {

QString DefaultStatesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/states");
}

QString SlotFolder(const QString& statesFolder, const files::Sha1Digest& cartridge) {
  return QDir(statesFolder).filePath(QString::fromStdString(files::HexOf(cartridge)));
}

QString SlotPath(const QString& slotFolder, int slot) {
  return QDir(slotFolder).filePath(QStringLiteral("slot-%1.state").arg(slot));
}

void RemoveStaleSlotTemporaries(const QString& statesFolder) {
  std::vector<std::string> names;
  for (int slot = 1; slot <= SlotCount; ++slot) {
    // The bare file name is enough, because the same names are looked for in every cartridge's
    // folder.
    names.push_back(QFile::encodeName(QFileInfo(SlotPath(QString(), slot)).fileName()).toStdString());
  }
  const QDir states(statesFolder);
  for (const QString& folder : states.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    files::RemoveStaleTemporaries(QFile::encodeName(states.filePath(folder)).toStdString(), names);
  }
}

SlotSummary DescribeSlot(const QString& slotFolder, int number, const files::Sha1Digest& cartridge,
                         int32_t romBankCount) {
  SlotSummary slot;
  slot.Number = number;
  const QString path = SlotPath(slotFolder, number);
  const QFileInfo file(path);
  slot.Filled = file.exists();
  if (!slot.Filled) return slot;
  slot.Saved = file.lastModified();
  const Result<files::MachineState> state =
      files::ReadStateFile(QFile::encodeName(path).toStdString(), cartridge, romBankCount);
  // Filled and Saved stay set while Picture stays null, which is how the slot menu tells a file
  // that cannot be loaded from an empty slot.
  if (!state) return slot;
  // The renderer reads only Ram, so a machine without the cartridge draws the same picture.
  const auto machine = std::make_unique<Machine>();
  files::RestoreState(*machine, state.Value());
  slot.Picture = SlotPicture(*machine);
  return slot;
}

QImage SlotPicture(const Machine& m) {
  const auto frame = std::make_unique<FrameBuffer>();
  DrawScreen(m, *frame);
  QImage picture(SlotPictureWidth, SlotPictureHeight, QImage::Format_RGB32);
  for (int y = 0; y < SlotPictureHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Each pixel stands for a 2 by 2 block of the frame: (3, 5) takes the darkest of (6, 10), (7,
    // 10), (6, 11) and (7, 11), so dark lines one pixel wide survive the halving.
    for (int x = 0; x < SlotPictureWidth; ++x) {
      // The four greys have R = G = B, so the darkest is the smallest.
      const uint32_t darkest = std::min({frame->Pixel(2 * x, 2 * y), frame->Pixel(2 * x + 1, 2 * y),
                                         frame->Pixel(2 * x, 2 * y + 1), frame->Pixel(2 * x + 1, 2 * y + 1)});
      line[x] = 0xFF000000u | darkest;
    }
  }
  return picture;
}

}  // namespace tandra
