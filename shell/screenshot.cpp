#include "shell/screenshot.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include "shell/cartridge_list.h"

namespace tandra {

QString PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

QString ScreenshotFileName(const QString& cartridgeFileName, const QDateTime& time) {
  QString name = CartridgeList::IsCartridgeName(cartridgeFileName) ? CartridgeList::EntryText(cartridgeFileName)
                                                                   : cartridgeFileName;
  if (name.isEmpty()) name = QStringLiteral("Tandra");
  // Colons are kept out of the time: some file systems and file managers refuse them.
  return name + time.toString(QStringLiteral(" yyyy-MM-dd hh-mm-ss")) + QStringLiteral(".png");
}

Result<QString> SaveScreenshot(const QImage& picture, const QDir& folder, const QString& cartridgeFileName,
                               const QDateTime& time) {
  const QString fileName = ScreenshotFileName(cartridgeFileName, time);
  QString path = folder.filePath(fileName);
  for (int number = 2; QFileInfo::exists(path); ++number) {
    path = folder.filePath(fileName.chopped(4) + QStringLiteral(" (%1).png").arg(number));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return Error{QStringLiteral("Cannot save \"%1\": %2.").arg(path, file.errorString()).toStdString()};
  }
  QImageWriter writer(&file, "png");
  if (!writer.write(picture)) {
    file.cancelWriting();
    return Error{QStringLiteral("Cannot save \"%1\": %2.").arg(path, writer.errorString()).toStdString()};
  }
  if (!file.commit()) {
    return Error{QStringLiteral("Cannot save \"%1\": %2.").arg(path, file.errorString()).toStdString()};
  }
  return path;
}

}  // namespace tandra
