#pragma once
// Screenshots: a picture saved as a PNG file named after the cartridge and the time, into the
// user's pictures folder.

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QString>

#include "core/result.h"

namespace tandra {

// The user's pictures folder, or the home folder where the desktop names none.
QString PicturesFolder();

// "<cartridge> <date> <time>.png", the cartridge named by its file name without the ending;
// "Tandra" stands in for a missing cartridge.
QString ScreenshotFileName(const QString& cartridgeFileName, const QDateTime& time);

// Writes picture into folder under ScreenshotFileName, with " (2)", " (3)", ... added before the
// ending when that name is taken. The file is written as every whole file is
// (files/replace_file.h), so a failure leaves no half file. The result is the full path written,
// or why nothing was.
Result<QString> SaveScreenshot(const QImage& picture, const QDir& folder, const QString& cartridgeFileName,
                               const QDateTime& time);

}  // namespace tandra
