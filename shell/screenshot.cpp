/*
 * Names a picture after the cartridge and the time and saves it as a PNG under a name not yet
 * taken. SaveScreenshot encodes the picture in memory and hands the finished bytes to ReplaceFile,
 * so a failed encoding touches no file. Either failure comes back as one sentence with the path
 * and the reason.
 */
#include "shell/screenshot.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>
#include <span>

#include "files/replace_file.h"
#include "shell/cartridge_list.h"

namespace tandra {

QString PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The platform may name a folder that does not exist, so it is looked at before it is used.
  if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
  return QDir::homePath();
}

QString ScreenshotFileName(const QString& cartridgeFileName, const QDateTime& time) {
  // A name that is not a cartridge's is kept whole, its ending included.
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
  // Counting starts at 2 because the plain name is the first: with "demo.png" taken, the 4
  // characters of ".png" are cut and "demo (2).png" is tried.
  for (int number = 2; QFileInfo::exists(path); ++number) {
    path = folder.filePath(fileName.chopped(4) + QStringLiteral(" (%1).png").arg(number));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(picture)) {
    return Error{QStringLiteral("Cannot save \"%1\": %2.").arg(path, writer.errorString()).toStdString()};
  }
  const auto* first = reinterpret_cast<const uint8_t*>(png.constData());
  const Result<void> written = files::ReplaceFile(QFile::encodeName(path).toStdString(),
                                                  std::span<const uint8_t>(first, static_cast<size_t>(png.size())));
  if (!written) {
    const QString reason = QString::fromStdString(written.Failure().Message);
    return Error{QStringLiteral("Cannot save \"%1\": %2.").arg(path, reason).toStdString()};
  }
  return path;
}

}  // namespace tandra
