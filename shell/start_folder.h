#pragma once
// The folder the program lists when its command line names none, so that the first start of an
// installed copy finds the demo cartridge installed beside it.

#include <QString>
#include <optional>

namespace tandra {

// The folder of the installed demo cartridge and its labels: share/tandra beside the program's
// own bin folder, wherever the program was installed.
QString InstalledDataFolder(const QString& programFolder);

// Whether folder holds a file the cartridge list would show.
bool HoldsCartridge(const QString& folder);

// The folder to open when no path was named: none (the folder started in stays current) when
// startedIn holds a cartridge; otherwise the remembered one when it is a folder; otherwise
// dataFolder when it holds a cartridge, else none.
std::optional<QString> StartFolder(const QString& startedIn, const QString& dataFolder,
                                   const QString& remembered = {});

}  // namespace tandra
