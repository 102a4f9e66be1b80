/*
 * Builds a replay's file name from the screenshot naming, and finds a replay's cartridge by
 * hashing the candidates in one folder, not in its subfolders.
 */
#include "shell/replay_files.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/cartridge_file.h"
#include "shell/cartridge_list.h"
#include "shell/dialogs.h"
#include "shell/screenshot.h"

namespace tandra {

QString ReplayFileName(const QString& cartridgeFileName, const QDateTime& time) {
  QString name = ScreenshotFileName(cartridgeFileName, time);
  // sizeof counts the closing zero, so 5 - 1 = 4 characters go: the ending ScreenshotFileName
  // adds.
  name.chop(int(sizeof(".png")) - 1);
  return name + QLatin1Char('.') + QLatin1String(ReplaySuffix);
}

std::optional<QByteArray> FindCartridge(const QByteArray& folder, const files::Sha1Digest& digest) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder.toStdString(), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().native();
    if (CartridgeList::IsCartridgeName(QByteArray::fromStdString(name))) names.push_back(name);
  }
  // A directory gives its names in no set order; sorted, the same one of two identical files wins
  // each time. A folder that cannot be opened leaves no names, hence no match.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = (std::filesystem::path(folder.toStdString()) / name).native();
    const Result<std::vector<uint8_t>> bytes = files::ReadCartridgeFile(path);
    if (bytes && files::Sha1Of(bytes.Value()) == digest) return QByteArray::fromStdString(path);
  }
  return std::nullopt;
}

}  // namespace tandra
