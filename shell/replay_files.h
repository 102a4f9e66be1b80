#pragma once
// What the window's Save Replay and Open Replay need besides the host: the name offered for a
// new replay file, and the cartridge a replay was made for, found by its SHA-1.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "files/sha1.h"

namespace tandra {

// "demo 2026-12-15 17-05-09.tandra-replay": the cartridge's name without its ending, and the time.
QString ReplayFileName(const QString& cartridgeFileName, const QDateTime& time);

// The first cartridge file (*.gb, *.sgb), in name order, of the folder whose bytes have this
// SHA-1; files that cannot be read are passed over. The path is the folder's joined to the name,
// as the file system's bytes.
std::optional<QByteArray> FindCartridge(const QByteArray& folder, const files::Sha1Digest& digest);

}  // namespace tandra
