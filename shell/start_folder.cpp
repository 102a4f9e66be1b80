/*
 * Chooses the folder whose cartridges are listed at start by testing the candidates on disk in
 * order of preference.
 */
#include "shell/start_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "shell/cartridge_list.h"

namespace tandra {

QString InstalledDataFolder(const QString& programFolder) {
  // The dots are resolved as text, so /usr/bin gives /usr/share/tandra even when that folder does
  // not exist.
  return QDir::cleanPath(programFolder + QStringLiteral("/../share/tandra"));
}

bool HoldsCartridge(const QString& folder) {
  // The same files as the cartridge list: ordinary, not hidden, with a cartridge's name.
  QDirIterator files(folder, QDir::Files | QDir::NoDotAndDotDot);
  // Subfolders are not entered, and a missing folder yields no files, so it counts as holding
  // none.
  while (files.hasNext()) {
    files.next();
    if (CartridgeList::IsCartridgeName(files.fileName())) return true;
  }
  return false;
}

std::optional<QString> StartFolder(const QString& startedIn, const QString& dataFolder, const QString& remembered) {
  if (HoldsCartridge(startedIn)) return std::nullopt;
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
  if (!HoldsCartridge(dataFolder)) return std::nullopt;
  return dataFolder;
}

}  // namespace tandra
